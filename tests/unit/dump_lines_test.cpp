// Dump lines are upper-case with a leading zero and a blank after each
// byte, after an address label when one is asked for, and before the text
// when that is; the end label has no blank.
#include "ascii_text.h"
#include "dump_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// The line of the first `count` bytes of the record, without its line end.
std::string
format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                 std::size_t count, std::optional<std::uint64_t> address,
                 bool text) {
  std::array<char, kLongestDumpLine> room;
  std::size_t length =
      put_short_line(record.data(), count, address.value_or(0),
                     {address.has_value(), text, "\r\n"}, room.data());
  EXPECT_LE(length, kLongestDumpLine);
  std::string line(room.data(), length);
  EXPECT_TRUE(line.ends_with("\r\n"));
  return line.substr(0, length - 2);
}

std::string format_end_label(std::uint64_t address) {
  std::array<char, kLongestDumpLine> room;
  std::size_t length = put_end_label(address, {true, false, "\n"}, room.data());
  return std::string(room.data(), length);
}

std::array<unsigned char, kRecordLength> sample_record() {
  std::array<unsigned char, kRecordLength> record{};
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<unsigned char>(i);
  record[12] = 0x0A;
  record[13] = 0x80;
  record[14] = 0xFF;
  record[15] = 0xab;
  return record;
}

TEST(DumpLine, TwoUpperCaseDigitsAndABlankPerByte) {
  EXPECT_EQ(format_dump_line(sample_record(), 16, std::nullopt, false),
            "00 01 02 03 04 05 06 07 08 09 0A 0B 0A 80 FF AB ");
  EXPECT_EQ(format_dump_line(sample_record(), 3, std::nullopt, false),
            "00 01 02 ");
}

TEST(DumpLine, AddressLabelsOfFourDigitsOrMore) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "/0000: "},
      {0x100, "/0100: "},
      {0xFFF0, "/FFF0: "},
      {0x10000, "/10000: "},
      {0xFFFFFFFFFFFFFFF0, "/FFFFFFFFFFFFFFF0: "},
  };
  for (const auto &[address, label] : cases) {
    EXPECT_EQ(format_dump_line(sample_record(), 16, address, false),
              label + "00 01 02 03 04 05 06 07 08 09 0A 0B 0A 80 FF AB ");
  }
}

// The text starts in the same column on every line, a short one included,
// and the longest line fits its room.
TEST(DumpLine, TheTextAfterTheTokens) {
  std::array<unsigned char, kRecordLength> record{};
  const std::string text = "Hi \x1f\x7f~ \x80\xff!";
  std::copy(text.begin(), text.end(), record.begin());
  struct Case {
    std::size_t count;
    std::optional<std::uint64_t> address;
    std::string line;
  };
  const std::vector<Case> cases = {
      {16, std::nullopt,
       "48 69 20 1F 7F 7E 20 80 FF 21 00 00 00 00 00 00 "
       "; |Hi ..~ ..!......|"},
      {16, 0xFFFFFFFFFFFFFFF0,
       "/FFFFFFFFFFFFFFF0: 48 69 20 1F 7F 7E 20 80 FF 21 00 00 00 00 00 00 "
       "; |Hi ..~ ..!......|"},
      {10, 0x100,
       "/0100: 48 69 20 1F 7F 7E 20 80 FF 21                   ; |Hi ..~ ..!|"},
      {3, 0x100, "/0100: 48 69 20 " + std::string(39, ' ') + "; |Hi |"},
      {1, std::nullopt, "48 " + std::string(45, ' ') + "; |H|"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(format_dump_line(record, c.count, c.address, true), c.line);
  }
  EXPECT_EQ(format_dump_line(record, 16, 0xFFFFFFFFFFFFFFF0, true).size() + 2,
            kLongestDumpLine);
}

TEST(DumpLine, EveryByteAsText) {
  unsigned char bytes[256];
  for (int b = 0; b < 256; ++b)
    bytes[b] = static_cast<unsigned char>(b);
  char text[256];
  put_record_texts(bytes, 256 / kRecordLength, text, kRecordLength);
  EXPECT_EQ(std::string(text, 256),
            std::string(32, '.') +
                " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" +
                std::string(129, '.'));
}

// The widest label of a listing of known size is its end label's, or one
// of sixteen digits where the addresses wrap; four digits at least.
TEST(DumpLine, TheLabelDigitsOfAListing) {
  struct Case {
    std::uint64_t first, bytes;
    std::size_t digits;
  };
  const std::vector<Case> cases = {
      {0, 0, 4},
      {0, 0xFFFF, 4},
      {0, 0x10000, 5},
      {0x100, 0xFF00, 5},
      {0x100, 0xFEFF, 4},
      {0xFFFF, 0, 4},
      {0x10000, 0, 5},
      {0, 70000, 5},
      {0, 0x1000000, 7},
      {0x0FFFFFFFFFFFFFFF, 1, 16},
      {0xFFFFFFFFFFFFFFF0, 15, 16},
      {0xFFFFFFFFFFFFFFF0, 16, 16}, // the end label wraps to 0
      {0xFFFFFFFFFFFFFFFE, 5, 16},
      {1, UINT64_MAX - 1, 16},
      {0, UINT64_MAX, 16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.bytes));
    EXPECT_EQ(listing_label_digits(c.first, c.bytes), c.digits);
  }
}

// Labels of a given width: zeros before the digits, a label that needs
// more digits than that grows, the end label as wide as the others.
TEST(DumpLine, LabelsOfTheListingsWidth) {
  std::array<unsigned char, 2 * kRecordLength> records{};
  const LineShape five{true, false, "\n", 5};
  std::array<char, 2 * kLongestDumpLine> room;
  auto labels = [&](std::uint64_t address, const LineShape &shape) {
    std::size_t length =
        put_dump_lines(records.data(), 2, address, shape, room.data());
    std::string lines(room.data(), length), shown;
    for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
      shown += lines.substr(at, lines.find(' ', at) - at);
    return shown;
  };
  EXPECT_EQ(labels(0, five), "/00000:/00010:");
  EXPECT_EQ(labels(0xFFF0, five), "/0FFF0:/10000:");
  EXPECT_EQ(labels(0xFFFF0, five), "/FFFF0:/100000:");
  EXPECT_EQ(labels(0xFFF0, {true, false, "\n"}), "/FFF0:/10000:");
  EXPECT_EQ(labels(0xFFFFFFFFFFFFFFF0, {true, false, "\n", 16}),
            "/FFFFFFFFFFFFFFF0:/0000000000000000:");
  std::size_t length = put_end_label(0x100, five, room.data());
  EXPECT_EQ(std::string(room.data(), length), "/00100:\n");
}

TEST(DumpLine, TheEndLabelHasNoBlank) {
  EXPECT_EQ(format_end_label(0x1500), "/1500:\n");
  EXPECT_EQ(format_end_label(0), "/0000:\n");
  EXPECT_EQ(format_end_label(0x10000), "/10000:\n");
}

} // namespace
