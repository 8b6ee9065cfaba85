// Other tools' listings, a line of each: the offset, the bytes up to the
// text after them, a "*" line, the lines that pass anywhere, and the first
// token that breaks the form; and UTF-16 text told at the listing's start.
#include "other_listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineCase {
  Dialect dialect;
  std::string line;
  std::string bytes;
  std::optional<std::uint64_t> offset; // where the line has one
  Fault fault = Fault::none;
  std::size_t column = 0; // of the fault's token
  bool star = false, passes = false;
};

TEST(OtherListings, ALineOfEachForm) {
  const std::vector<LineCase> cases = {
      // xxd, its groups of any size, either case, the text after two blanks
      // ignored whatever it holds.
      {Dialect::xxd, "00000010: 4865 6c6c 6f0a  Hello. 41 42", "Hello\n", 0x10},
      {Dialect::xxd, "00000000: 48 65 6C  He 4142", "Hel", 0},
      {Dialect::xxd, "00000100: 48656c6c6f  Hello", "Hello", 0x100},
      {Dialect::xxd, "00000000: 486565 6c  Heel", "Heel", 0},
      {Dialect::xxd, "ffffffffffff: 41  A", "A", 0xffffffffffff},
      {Dialect::xxd, "*", "", {}, Fault::none, 0, true},
      {Dialect::xxd, "  *  ", "", {}, Fault::none, 0, true},
      {Dialect::xxd, "", "", {}, Fault::none, 0, false, true},
      {Dialect::xxd, "; a note", "", {}, Fault::none, 0, false, true},
      {Dialect::xxd, "# a note", "", {}, Fault::none, 0, false, true},
      {Dialect::xxd, "00000000 4865  He", "", {}, Fault::not_an_offset, 1},
      {Dialect::xxd, "0000000g: 4865  He", "", {}, Fault::not_an_offset, 1},
      {Dialect::xxd, "00000000: 486 5  He", "", 0, Fault::odd_hex_digits, 11},
      {Dialect::xxd, "00000000: 48g5  H.", "", 0, Fault::not_a_hex_digit, 11},
      // hexdump -C and hd: two groups of eight, the text between bars, the
      // last line the length alone.
      {Dialect::hexdump,
       "00000010  48 65 6c 6c 6f 0a 00 01  02 03 04 05 06 07 08 09  "
       "|Hello..........|",
       std::string("Hello\n\0\1\2\3\4\5\6\7\x08\x09", 16), 0x10},
      {Dialect::hexdump, "00000000  41 42", "AB", 0},
      {Dialect::hexdump, "00000065", "", 0x65},
      {Dialect::hexdump, "*", "", {}, Fault::none, 0, true},
      {Dialect::hexdump, "00000000: 41 42", "", {}, Fault::not_an_offset, 1},
      {Dialect::hexdump, "00000000  41 4g", "", 0, Fault::not_a_hex_digit, 14},
      {Dialect::hexdump, "00000000  41 425", "", 0, Fault::odd_hex_digits, 14},
      // Plain digit pairs, any spacing, any length of line.
      {Dialect::plain, "48656c6c6f", "Hello", {}},
      {Dialect::plain, " 48 65  6c\t6c 6f", "Hello", {}},
      {Dialect::plain, "48 656", "", {}, Fault::odd_hex_digits, 4},
      {Dialect::plain, "48 00000010:", "", {}, Fault::not_a_hex_digit, 4},
      {Dialect::plain, "*", "", {}, Fault::not_a_hex_digit, 1},
  };
  for (const LineCase &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    std::string out(c.line.size() / 2 + 1, '~');
    OtherLine o = read_other_line(c.dialect, c.line, out.data());
    EXPECT_EQ(o.fault.kind, c.fault);
    if (c.fault != Fault::none) {
      EXPECT_EQ(o.fault.column, c.column);
      continue;
    }
    EXPECT_EQ(out.substr(0, o.bytes), c.bytes);
    EXPECT_EQ(o.star, c.star);
    EXPECT_EQ(o.passes, c.passes);
    EXPECT_EQ(o.has_offset, c.offset.has_value());
    if (c.offset) {
      EXPECT_EQ(o.offset, c.offset);
      EXPECT_EQ(o.offset_token.column, 1u);
    }
  }
}

// An offset over 64 bits matches no address.
TEST(OtherListings, AnOffsetOver64Bits) {
  char out[8];
  OtherLine o = read_other_line(Dialect::xxd, "10000000000000000: 41  A", out);
  EXPECT_TRUE(o.has_offset);
  EXPECT_FALSE(o.offset);
}

TEST(OtherListings, UTF16TextIsTold) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"\xFF\xFE"
       "4\0 \0",
       true}, // a mark, little-endian
      {"\xFE\xFF\0"
       "4",
       true}, // and big-endian
      {std::string("4\0 \0"
                   "1\0\n\0",
                   8),
       true},
      {std::string("\0"
                   "4\0 \0"
                   "1\0\n",
                   7),
       true},
      {std::string("4\0\r\0", 4), true},
      {"41 42\n", false},
      {std::string("41\0"
                   "42\n",
                   6),
       false}, // a NUL as a separator
      {std::string("4\0", 2), true},
      {std::string("\x05\0A\r", 4), false}, // no NUL after the A
      {std::string("41\0\0", 4), false},
      {"4", false},
      {"", false},
      {std::string("\0\0\0\0", 4), false},
  };
  for (const auto &[start, utf16] : cases) {
    SCOPED_TRACE(testing::PrintToString(start));
    EXPECT_EQ(is_utf16_text(start), utf16);
  }
}

TEST(OtherListings, TheFormsByName) {
  EXPECT_EQ(dialect_named("xxd"), Dialect::xxd);
  EXPECT_EQ(dialect_named("plain"), Dialect::plain);
  EXPECT_EQ(dialect_named("hexdump"), Dialect::hexdump);
  EXPECT_EQ(dialect_named("hd"), std::nullopt);
  EXPECT_EQ(dialect_named(""), std::nullopt);
}

} // namespace
