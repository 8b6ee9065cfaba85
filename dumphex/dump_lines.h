// The dump lines: one of 16 hex tokens per 16-byte record, with the address
// of its first byte before it and its bytes as text after it when asked
// for, and the end label. Every line of a dump, the last short one
// included, is made here, by the kernels of hex_tokens, line_label and
// ascii_text.
#pragma once

#include "record_input.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What every line of a dump holds besides its tokens.
struct LineShape {
  bool addresses = false;    // a label "/0100: " before the tokens
  bool text = false;         // "; |", the bytes as text and "|" after them
  std::string_view line_end; // "\r\n", or "\n" with --lf: no other
};

// The longest line and its line end: a label "/" of 16 digits ": ", 16
// tokens, the text "; |", 16 characters and "|", and CR LF.
constexpr std::size_t kLongestDumpLine =
    1 + 16 + 2 + 3 * kRecordLength + 3 + kRecordLength + 1 + 2;

// The characters of the lines of `count` records at most, and of the end
// label after them.
constexpr std::size_t dump_lines_room(std::size_t count) {
  return (count + 1) * kLongestDumpLine;
}

// The lines of `count` whole records of 16 bytes, one after another from
// `records`, the first at `address`, each with its line end, at out
// (dump_lines_room(count)). Gives the number of characters written.
std::size_t put_dump_lines(const unsigned char *records, std::size_t count,
                           std::uint64_t address, const LineShape &shape,
                           char *out);

// The line of the first `count` bytes of a record, 1 to 16, with zero
// bytes past them (the last line of a dump, cut to its bytes by --exact):
// the label and `count` tokens; with the text, three blanks for each token
// it lacks, so that the text stays in its place, and the bytes' text.
std::size_t put_short_line(const unsigned char *record, std::size_t count,
                           std::uint64_t address, const LineShape &shape,
                           char *out);

// The line that ends a listing with addresses: the label of the address
// past its last byte, "/1500:", with no blank, and its line end.
std::size_t put_end_label(std::uint64_t address, const LineShape &shape,
                          char *out);
