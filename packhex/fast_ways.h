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

#include <cstddef>
#include <span>
#include <string_view>

// Listing lines from a line's start, as the ways are given them: the rest
// of a chunk, in which a line is whole when its line end (CR LF, a lone CR
// or a lone LF) and the byte after it lie in the text and that byte is no
// end mark, so that the line is not the last one; or one line read whole
// (`alone`), which holds no line end, and ends with the text.
struct Lines {
  std::string_view text;
  bool alone = false;
};

// What a way took from the start of the lines.
struct Taken {
  std::size_t characters = 0; // of the lines, with their line ends
  std::size_t lines = 0;
  std::size_t bytes = 0; // written at the way's out
};

// A way: takes whole lines from the start of `lines` as long as it
// recognises them and fewer than `most` bytes are written, their bytes at
// out, which has room for way_room(lines.text.size()) bytes; nothing, with
// out's bytes undefined, when it does not take the first line. A line with
// a label token is taken only as the first line of the lines given, so
// that the caller can check that label first.
using FastWay = Taken (*)(const Lines &lines, char *out, std::size_t most);

// The room at out for any way on n characters: a byte per token and
// separator, and sixteen more, as the vector ways store sixteen at a time.
constexpr std::size_t way_room(std::size_t n) {
  return (n + 1) / 2 + 16;
}

// The ways in the order they are tried: each declines a line it does not
// recognise at a small cost, the cheapest tests first. Empty without
// HEXPAIR_FAST_PATHS.
std::span<const FastWay> fast_ways();

// Where none follows: the line that ends at `end` may not be taken.
constexpr std::size_t kNoNextLine = static_cast<std::size_t>(-1);

// The start of the line after the one that ends at `end` (at a CR or an
// LF in a chunk, at the text's end for a line alone), or kNoNextLine when
// that line is not whole: its end is no CR or LF, or the byte after its
// line end is not in the text or is the end mark.
inline std::size_t next_line_start(const Lines &lines, std::size_t end) {
  const std::string_view t = lines.text;
  if (lines.alone) return end == t.size() ? end : kNoNextLine;
  if (end >= t.size()) return kNoNextLine;
  const auto b = static_cast<unsigned char>(t[end]);
  if (b != '\r' && b != '\n') return kNoNextLine;
  // A CR LF is one line end; a further LF ends a line of its own.
  std::size_t next = end + 1;
  if (b == '\r' && next < t.size() && t[next] == '\n') ++next;
  if (next >= t.size() || static_cast<unsigned char>(t[next]) == kEndMark)
    return kNoNextLine;
  return next;
}

// The end of the line that starts at `at`: its CR, LF or end mark, or the
// text's end.
inline std::size_t line_end_at(const Lines &lines, std::size_t at) {
  return find_line_end(
      reinterpret_cast<const unsigned char *>(lines.text.data()), at,
      lines.text.size());
}
