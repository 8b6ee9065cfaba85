// The line ends of --anchored: the parameters the man page gives, the cut
// points of fixed bytes (which no version may move), the lengths on random
// bytes, and the same cuts whatever pieces the bytes come in.
#include "anchored_cuts.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The lengths of the lines of `bytes`, fed in pieces of `piece` bytes as
// the dump loop feeds them: the bytes of a line not yet ended wait for the
// next piece, and what is left at the end is the last line.
std::vector<std::size_t> line_lengths(const std::string &bytes,
                                      std::size_t piece) {
  const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
  std::vector<std::size_t> lengths;
  std::uint16_t hash = 0;
  std::size_t start = 0;
  for (std::size_t have = 0; have < bytes.size();) {
    have = std::min(bytes.size(), have + piece);
    while (std::size_t n =
               anchored_line_length(hash, data + start, have - start)) {
      lengths.push_back(n);
      start += n;
    }
  }
  if (start < bytes.size()) lengths.push_back(bytes.size() - start);
  return lengths;
}

TEST(AnchoredCuts, TheTableTheManPageGives) {
  EXPECT_EQ(kAnchorGear[0], 0x28B7);
  EXPECT_EQ(kAnchorGear[1], 0xC306);
  EXPECT_EQ(kAnchorGear[255], 0x315F);
  EXPECT_EQ(kAnchorBelow, 0x2000);
  EXPECT_EQ(kShortestAnchoredLine, 8u);
  EXPECT_EQ(kLongestAnchoredLine, 32u);
}

// Worked out apart from the code, from the rule as the man page states it:
// a listing made today cuts these bytes here, and so must every version.
TEST(AnchoredCuts, TheCutPointsOfFixedBytes) {
  std::string squares;
  for (int i = 0; i < 300; ++i)
    squares += static_cast<char>(i * i % 251);
  const std::vector<std::pair<std::string, std::vector<std::size_t>>> cases = {
      {squares, {15, 10, 12, 17, 9,  15, 13, 21, 8,  14, 8, 14,
                 24, 19, 8,  10, 14, 13, 10, 12, 10, 12, 12}},
      {std::string(100, '\0'), {32, 32, 32, 4}},
      {"The quick brown fox jumps over the lazy dog, twice: the quick "
       "brown fox.\n",
       {11, 32, 14, 16}},
      {"short", {5}},
      {"", {}},
  };
  for (const auto &[bytes, lengths] : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(line_lengths(bytes, bytes.size() + 1), lengths);
  }
}

TEST(AnchoredCuts, LinesOfEightToThirtyTwoBytesFifteenOnAverage) {
  const std::string bytes = random_bytes(1 << 20, 31);
  std::vector<std::size_t> lengths = line_lengths(bytes, bytes.size());
  lengths.pop_back(); // the last line holds what is left
  for (std::size_t n : lengths) {
    ASSERT_GE(n, kShortestAnchoredLine);
    ASSERT_LE(n, kLongestAnchoredLine);
  }
  const double average = static_cast<double>(std::accumulate(
                             lengths.begin(), lengths.end(), std::size_t{0})) /
                         static_cast<double>(lengths.size());
  EXPECT_GT(average, 12.0);
  EXPECT_LT(average, 20.0);
  // Neither bound dominates: most lines end where the hash says.
  const auto at_bound =
      std::count_if(lengths.begin(), lengths.end(), [](std::size_t n) {
        return n == kShortestAnchoredLine || n == kLongestAnchoredLine;
      });
  EXPECT_LT(at_bound, static_cast<long>(lengths.size() / 4));
}

// A line whose end is not among the bytes yet leaves the hash as it was,
// so that pieces of any size cut the bytes where the whole does.
TEST(AnchoredCuts, TheSameCutsWhateverThePieces) {
  const std::string bytes = random_bytes(3000, 32);
  const std::vector<std::size_t> whole = line_lengths(bytes, bytes.size());
  for (std::size_t piece : {1u, 7u, 8u, 16u, 31u, 32u, 33u, 1000u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(line_lengths(bytes, piece), whole);
  }
}

} // namespace
