// Dump lines are upper-case with a leading zero and a blank after each
// byte, after an address label when one is asked for.
#include "record_dump.h"

#include <gtest/gtest.h>

namespace {

// Bytes count up from 0, so most need a leading zero; the last four are then replaced to bring in
// letters and values of 80h and above, where a signed char would go negative.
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
  char room[kLongestDumpLine];
  EXPECT_EQ(format_dump_line(sample_record(), 16, std::nullopt, room),
            "00 01 02 03 04 05 06 07 08 09 0A 0B 0A 80 FF AB ");
  // A count below the record's length stops the line there: 3 bytes give 9 characters, the last
  // still followed by its blank.
  EXPECT_EQ(format_dump_line(sample_record(), 3, std::nullopt, room),
            "00 01 02 ");
}

TEST(DumpLine, AddressLabelsOfFourDigitsOrMore) {
  // Four digits are a minimum: 100h is padded to 0100, while 10000h widens the label to five.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "/0000: "},
      {0x100, "/0100: "},
      {0xFFF0, "/FFF0: "},
      {0x10000, "/10000: "},
      {0xFFFFFFFFFFFFFFF0, "/FFFFFFFFFFFFFFF0: "},
  };
  for (const auto &[address, label] : cases) {
    char room[kLongestDumpLine];
    std::string_view line =
        format_dump_line(sample_record(), 16, address, room);
    EXPECT_EQ(line, label + "00 01 02 03 04 05 06 07 08 09 0A 0B 0A 80 FF AB ");
    // The widest label takes 19 characters and 16 bytes take 48, so the constant must be at least
    // 67.
    EXPECT_LE(line.size(), kLongestDumpLine);
  }
}

} // namespace
