// Where the lines of --anchored end: chosen by the bytes themselves, by a
// rolling hash, so that an inserted or deleted byte moves only the line
// ends near it. The parameters are part of the listing format (the man
// page gives them): the same bytes are cut at the same places by every
// version, whatever the reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A line holds at least this many bytes, but for the last one.
constexpr std::size_t kShortestAnchoredLine = 8;
// And at most this many.
constexpr std::size_t kLongestAnchoredLine = 32;

// The hash after each byte b: h = (2h + kAnchorGear[b]) mod 2^16, from 0 at
// the start of the input, so that h depends on the last 16 bytes alone.
// kAnchorGear[b] is the low 16 bits of the 32-bit mix of b + 1 (the
// finalizer: x ^= x >> 16, x *= 85EBCA6Bh, x ^= x >> 13, x *= C2B2AE35h,
// x ^= x >> 16).
inline constexpr auto kAnchorGear = [] {
  std::array<std::uint16_t, 256> gear{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t x = b + 1;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    gear[b] = static_cast<std::uint16_t>(x);
  }
  return gear;
}();

// A line ends after a byte whose hash is below this (its top three bits
// clear: one byte in eight of random data), once it holds the shortest
// line's bytes; and after the longest line's in any case.
constexpr std::uint16_t kAnchorBelow = 0x2000;

// The length of the line that begins at `bytes`, where its end lies among
// the `count` bytes there, and `hash` moved past it; 0 where it does not,
// the hash as it was: the line waits for more bytes or for the end of the
// input, where what is left is the last line. `hash` is the hash after the
// byte before the line.
std::size_t anchored_line_length(std::uint16_t &hash,
                                 const unsigned char *bytes, std::size_t count);
