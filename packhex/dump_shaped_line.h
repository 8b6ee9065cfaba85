// A fast way through the lines that dumphex writes and most listings hold:
// tokens of exactly two hex digits, either case, each followed by one
// separator (a byte of code 34 or less, but none of the line ends CR, LF
// and 1Ah, which no line holds) but perhaps the last. Such a line
// is converted with SSSE3 where the processor has it (a run-time check),
// and with a table elsewhere; any other line is not taken. No such line
// holds a comment mark, a label or a value over FF, so for every line it
// takes this gives what the rule gives. It is one of the line shapes of
// line_shapes.h, with their signature.
// All ways are defined on every build that can compile them, so that the
// tests and the fuzzer run each.
#pragma once

#include "line_shapes.h"

#include <cstddef>
#include <string_view>

// The room at out that a line of n characters needs: its bytes and more,
// since the vector way stores sixteen bytes at a time.
constexpr std::size_t dump_shaped_room(std::size_t n) {
  return n / 3 + 1 + 16;
}

// Writes the bytes of a dump-shaped line at out, which has
// dump_shaped_room(line.size()) bytes, and gives their count (none for an
// empty line); gives kNotTaken for any other line, with out's bytes then
// undefined. Reads no byte outside the line. A span of text that holds a
// line end is never taken: a caller may try the span as long as the line
// before, and if it is taken and a line end follows it, that is the line,
// found without a search for its end.
long dump_shaped_bytes(std::string_view line, char *out);

// The ways dump_shaped_bytes may take, for the tests and the fuzzer.
long dump_shaped_bytes_by_table(std::string_view line, char *out);
#ifdef __SSE2__
// Only where has_ssse3().
long dump_shaped_bytes_ssse3(std::string_view line, char *out);
#endif
