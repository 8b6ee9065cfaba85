// The address labels of dump lines: every way gives "/", upper-case hex
// digits, as many as asked for (four at least) or more where the address
// needs them, and ": " for addresses around each width's borders, and
// writes nothing past the longest label.
#include "cpu_check.h"
#include "line_label.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using LabelWay = std::size_t (*)(std::uint64_t, std::size_t, char *);

std::vector<std::pair<const char *, LabelWay>> label_ways() {
  std::vector<std::pair<const char *, LabelWay>> ways = {
      {"the one the program takes", put_line_label},
      {"by digits", put_line_label_by_digits}};
#ifdef __SSE2__
  if (has_ssse3()) ways.push_back({"SSSE3", put_line_label_ssse3});
#endif
  return ways;
}

// The label by printf, apart from the code under test.
std::string printed_label(std::uint64_t address, int least) {
  char label[kLongestLineLabel + 1];
  std::snprintf(label, sizeof label, "/%0*" PRIX64 ": ", least, address);
  return label;
}

std::vector<std::uint64_t> addresses() {
  std::vector<std::uint64_t> all = {0, 1, 0x10, 0xABCD, UINT64_MAX};
  for (int digits = 1; digits <= 16; ++digits) { // each width's borders
    std::uint64_t border = std::uint64_t{1} << (4 * digits - 4);
    for (std::uint64_t near : {border - 16, border - 1, border, border + 16})
      all.push_back(near);
  }
  std::mt19937_64 random(16);
  for (int i = 0; i < 1000; ++i)
    all.push_back(random() >> (random() % 64));
  return all;
}

TEST(LineLabel, EveryWayGivesThePrintedLabel) {
  for (const auto &[name, put] : label_ways())
    for (int least : {4, 5, 8, 11, 16})
      for (std::uint64_t address : addresses()) {
        std::string room(kLongestLineLabel + 1, '~');
        std::size_t length =
            put(address, static_cast<std::size_t>(least), room.data());
        std::string label = printed_label(address, least);
        ASSERT_EQ(room.substr(0, length), label)
            << name << ", " << least << " digits, " << address;
        EXPECT_EQ(room.back(), '~') << name << ": past the longest label";
      }
}

} // namespace
