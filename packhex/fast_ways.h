// The faster ways to the listing rule's bytes (listing_line.h): each takes
// the lines of one common shape in fewer steps than the rule takes them,
// gives for every line it takes exactly the bytes the rule gives, and
// declines every other line, which the next way or the rule takes. None of
// them is needed: a build with HEXPAIR_FAST_PATHS off has none, and its
// programs run on the rule alone. The FastWays tests hold each way to the
// rule on every short line and every token of one or two bytes, and the
// listing fuzzer holds the whole program to the model of tests/model.
#pragma once

#include "line_end_search.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Listing lines from a line's start, as the ways are given them: the text
// of a chunk, in which a line is whole when its line end (CR LF, a lone CR
// or a lone LF) lies in the text, which never ends with a CR that may be
// the first half of a CR LF; a line ended by the end mark, or by the text's
// end, is not whole. Or one line read whole (`alone`), which holds no line
// end and ends with the text.
struct Lines {
  std::string_view text;
  bool alone = false;
  // No label of these lines is judged (take_lines.h), so that a way may
  // take lines with label tokens anywhere in a run.
  bool labels_free = false;
};

// What a way took from the start of the lines; small enough to come back
// in registers, as a way is called for every run of lines.
struct Taken {
  std::size_t characters = 0; // of the lines, with their line ends
  std::uint32_t lines = 0;    // a chunk holds fewer than 2^32 lines
  std::uint32_t bytes = 0;    // written at the way's out
};

// A way: takes whole lines from the start of `lines` as long as it
// recognises them and fewer than `most` bytes are written, their bytes at
// out, which has room for way_room(lines.text.size()) bytes; nothing, with
// out's bytes undefined, when it does not take the first line. The first
// line is whole, and ends at `first_end`. A line with a label token is
// taken only as the first line of the lines given, so that the caller can
// check that label first, unless the lines are `labels_free`.
using TakeLines = Taken (*)(const Lines &lines, std::size_t first_end,
                            char *out, std::size_t most);

// The classes of a line's first byte (a line end for an empty line) that a
// way may begin with, as bits.
enum FirstByte : std::uint8_t {
  kHexDigitFirst = 1,
  kZeroFirst = 2,      // "0"
  kLineEndFirst = 4,   // CR or LF: an empty line
  kNoCommentFirst = 8, // anything but ";" and "#"
  kLabelFirst = 16,    // "/"
};

// The classes of each byte.
constexpr auto kFirstByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
               (c >= 'a' && c <= 'f');
    classes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
        (hex ? kHexDigitFirst : 0) | (c == '0' ? kZeroFirst : 0) |
        (c == '\r' || c == '\n' ? kLineEndFirst : 0) |
        (c != ';' && c != '#' ? kNoCommentFirst : 0) |
        (c == '/' ? kLabelFirst : 0));
  }
  return classes;
}();

// A way, and the classes of a line's first byte without one of which it
// takes no line: a line that another byte begins is not given to it.
struct FastWay {
  std::uint8_t begins;
  TakeLines take;
};

inline bool may_begin(const FastWay &way, unsigned char first) {
  return (kFirstByteClasses[first] & way.begins) != 0;
}

// The room at out for any way on n characters: a byte per token and
// separator, and sixteen more, as the vector ways store sixteen at a time.
constexpr std::size_t way_room(std::size_t n) {
  return (n + 1) / 2 + 16;
}

// The ways in the order they are tried: each declines a line it does not
// recognise at a small cost, the cheapest tests first. Those of AVX2 come
// first where the processor has it, chosen at the first call. Empty
// without HEXPAIR_FAST_PATHS.
std::span<const FastWay> fast_ways();

// Each list fast_ways() may give, for the tests and the fuzzer, whatever
// HEXPAIR_FAST_PATHS says: without the AVX2 ways, and with them (empty
// where the processor lacks AVX2).
std::span<const FastWay> fast_ways_before_avx2();
std::span<const FastWay> fast_ways_avx2();

// What next_line_start gives where no line ends at `end`.
constexpr std::size_t kNoNextLine = static_cast<std::size_t>(-1);

// The start of the line after the one that ends at `end` (at its CR or LF,
// or at the text's end for a line alone), or kNoNextLine where that line is
// not whole.
inline std::size_t next_line_start(const Lines &lines, std::size_t end) {
  const std::string_view t = lines.text;
  if (end >= t.size())
    return lines.alone && end == t.size() ? end : kNoNextLine;
  const auto b = static_cast<unsigned char>(t[end]);
  if (lines.alone || (b != '\r' && b != '\n')) return kNoNextLine;
  // A CR LF is one line end; a further LF ends a line of its own.
  return end + 1 + (b == '\r' && t[end + 1] == '\n');
}

// The end of the line that starts at `at`: its CR, LF or end mark, or the
// text's end.
inline std::size_t line_end_at(const Lines &lines, std::size_t at) {
  return find_line_end(
      reinterpret_cast<const unsigned char *>(lines.text.data()), at,
      lines.text.size());
}
