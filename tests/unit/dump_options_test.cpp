// dumphex's own options: the byte counts of --skip and --length, and the
// settings a command line gives.
#include "dump_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ByteCount, DecimalOrHexWithAPowerOf1024) {
  // K, M, G and T shift by 10, 20, 30 and 40 bits, and the result must stay below 2^64:
  // 17179869183G is 2^64 - 2^30 and fits, one more G is exactly 2^64 and gives nullopt. A sign is
  // refused here, although the command line reader accepts --skip=-1K.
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

TEST(DumpOptions, TheSettingsOfACommandLine) {
  // Both ways of giving a value are used, joined by an equals sign and as the next argument; --len
  // is taken as --length.
  std::vector<std::string> text = {
      "dumphex", "--ascii", "--lf", "--skip=0x4000",
      "--len",   "1K",      "in",   "out"};
  // The pointers lead into the strings of text, which must stay unchanged while argv is in use.
  // The closing null follows the convention of main and is not counted in the argument count.
  std::vector<char *> argv;
  for (std::string &t : text)
    argv.push_back(t.data());
  argv.push_back(nullptr);
  CommandLine c;
  DumpSettings s = read_dump_command_line(
      c, "dumphex", static_cast<int>(text.size()), argv.data());
  EXPECT_EQ(c.request, Request::convert);
  EXPECT_TRUE(s.ascii);
  EXPECT_TRUE(s.lf);
  EXPECT_FALSE(s.addresses);
  EXPECT_EQ(s.skip, 0x4000u);
  EXPECT_EQ(s.length, 1024u);
}

// What the new options imply, and a skip that counts from the end.
TEST(DumpOptions, WhatTheOptionsImply) {
  struct Case {
    std::vector<std::string> args;
    bool addresses, exact, anchored, from_end;
    std::uint64_t skip;
    std::string diff; // the old file, as the reader hands it on
  };
  // A diff turns on addresses and exact, anchored only exact. A lone "-" after --diff is its
  // value, not an input. A negative skip is kept as its size, 1024 for -1K, with from_end set; a
  // later plain --skip replaces the size and clears that flag again.
  const std::vector<Case> cases = {
      {{"--diff=old", "in", "out"}, true, true, false, false, 0, "old"},
      {{"--diff", "-", "in", "out"}, true, true, false, false, 0, "-"},
      {{"--anchored", "in", "out"}, false, true, true, false, 0, ""},
      {{"--skip=-1K", "in", "out"}, false, false, false, true, 1024, ""},
      {{"--skip=-0x10", "--skip=32", "in", "out"},
       false,
       false,
       false,
       false,
       32,
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> text = c.args;
    // The program name goes in before any pointer is taken, because the insertion moves the
    // strings.
    text.insert(text.begin(), "dumphex");
    std::vector<char *> argv;
    for (std::string &t : text)
      argv.push_back(t.data());
    argv.push_back(nullptr);
    CommandLine command;
    DumpSettings s = read_dump_command_line(
        command, "dumphex", static_cast<int>(text.size()), argv.data());
    ASSERT_EQ(command.request, Request::convert);
    EXPECT_EQ(s.addresses, c.addresses);
    EXPECT_EQ(s.exact, c.exact);
    EXPECT_EQ(s.anchored, c.anchored);
    EXPECT_EQ(s.skip_from_end, c.from_end);
    EXPECT_EQ(s.skip, c.skip);
    // No diff at all compares as an empty text, which lets one field of the case serve both this
    // check and the next.
    EXPECT_EQ(s.diff.value_or(""), c.diff);
    EXPECT_EQ(command.other_input, c.diff);
  }
}

} // namespace
