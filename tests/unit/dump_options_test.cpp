// dumphex's own options: the byte counts of --skip and --length, and the
// settings a command line gives.
#include "dump_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ByteCount, DecimalOrHexWithAPowerOf1024) {
  // The limit holds for the digits and again after the suffix: 17179869183G is 2^64 - 2^30 and
  // fits, while 17179869184G is 2^34 times 2^30, exactly 2^64, and does not. A zero count is a
  // value, distinct from the nullopt of a text that is no count.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>>
      cases = {
          {"0", 0},
          {"16", 16},
          {"0x4000", 0x4000},
          {"0X1f", 0x1F},
          {"010", 10}, // decimal: a leading zero is no octal
          {"4K", 4096},
          {"4k", 4096},
          {"0x10K", 16 << 10},
          {"3M", 3 << 20},
          {"2g", 2ULL << 30},
          {"0K", 0},
          {"18446744073709551615", UINT64_MAX},
          {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
          {"17179869183G", 17179869183ULL << 30},
          {"18446744073709551616", std::nullopt},
          {"0x10000000000000000", std::nullopt},
          {"17179869184G", std::nullopt}, // 2^64 after the suffix
          {"16777216T", std::nullopt},
          {"", std::nullopt},
          {"K", std::nullopt},
          {"0x", std::nullopt},
          {"0xK", std::nullopt},
          {"-1", std::nullopt},
          {"+1", std::nullopt},
          {" 1", std::nullopt},
          {"1 ", std::nullopt},
          {"1KK", std::nullopt},
          {"1KB", std::nullopt},
          {"0x1g0", std::nullopt},
          {"1e3", std::nullopt},
          {"AB", std::nullopt}, // hex only after 0x
      };
  for (const auto &[text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(byte_count(text), value);
  }
}

// The values come in both forms, joined by an equals sign and as the next argument, and --len
// stands for --length as an unambiguous abbreviation.
TEST(DumpOptions, TheSettingsOfACommandLine) {
  std::vector<std::string> text = {
      "dumphex", "--ascii", "--lf", "--skip=0x4000",
      "--len",   "1K",      "in",   "out"};
  // The pointers lead into the strings of text, which must not grow or move while argv is in use.
  std::vector<char *> argv;
  for (std::string &t : text)
    argv.push_back(t.data());
  // The closing null is not counted in argc, which is taken from text.
  argv.push_back(nullptr);
  CommandLine c;
  DumpSettings s = read_dump_command_line(
      c, "dumphex", static_cast<int>(text.size()), argv.data());
  EXPECT_EQ(c.request, Request::convert);
  EXPECT_TRUE(s.ascii);
  EXPECT_TRUE(s.lf);
  // An option that was not given keeps its setting off.
  EXPECT_FALSE(s.addresses);
  EXPECT_EQ(s.skip, 0x4000u);
  EXPECT_EQ(s.length, 1024u);
}

} // namespace
