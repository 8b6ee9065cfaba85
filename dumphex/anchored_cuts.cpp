// The line ends of --anchored, a byte at a time.
#include "anchored_cuts.h"

std::size_t anchored_line_length(std::uint16_t &hash,
                                 const unsigned char *bytes,
                                 std::size_t count) {
  std::uint16_t h = hash;
  const std::size_t most =
      count < kLongestAnchoredLine ? count : kLongestAnchoredLine;
  for (std::size_t n = 1; n <= most; ++n) {
    h = static_cast<std::uint16_t>(2 * h + kAnchorGear[bytes[n - 1]]);
    if ((n >= kShortestAnchoredLine && h < kAnchorBelow) ||
        n == kLongestAnchoredLine) {
      hash = h;
      return n;
    }
  }
  return 0;
}
