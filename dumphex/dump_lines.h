// The dump lines: one of 16 hex tokens per 16-byte record, with the address
// of its first byte before it and its bytes as text after it when asked
// for, and the end label; or lines whose ends the bytes choose (--anchored);
// or only the records that differ from another file's, each after a comment
// line of that file's bytes (--diff). Every line of a dump, the last short
// one included, is made here, by the kernels of hex_tokens, line_label and
// ascii_text.
#pragma once

#include "anchored_cuts.h"
#include "record_input.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What every line of a dump holds besides its tokens.
struct LineShape {
  bool addresses = false;    // a label "/0100: " before the tokens
  bool text = false;         // "; |", the bytes as text and "|" after them
  std::string_view line_end; // "\r\n", or "\n" with --lf: no other
  // The fewest digits of a label: those of the listing's widest label
  // where the size of the part is known (listing_label_digits), else four.
  std::size_t label_digits = 4;
};

// The longest line and its line end: a label "/" of 16 digits ": ", 16
// tokens, the text "; |", 16 characters and "|", and CR LF.
constexpr std::size_t kLongestDumpLine =
    1 + 16 + 2 + 3 * kRecordLength + 3 + kRecordLength + 1 + 2;

// The end label of 16 digits and CR LF.
constexpr std::size_t kLongestEndLabel = 1 + 16 + 1 + 2;

// How the bytes of a dump are cut into lines, and which lines are listed.
enum class LineCut {
  records,  // a line per record of 16 bytes
  anchored, // --anchored: a line ends where anchored_line_length says
  changes,  // --diff: the records that differ from the old file's
};

// The characters of the lines of `count` records at most, and of the end
// label after them.
constexpr std::size_t dump_lines_room(std::size_t count) {
  return (count + 1) * kLongestDumpLine;
}

// The characters of the lines of `bytes` bytes at most, cut as `cut` says,
// their end included.
constexpr std::size_t piece_lines_room(std::size_t bytes, LineCut cut) {
  const std::size_t records = bytes / kRecordLength + 1;
  switch (cut) {
  case LineCut::records:
    return dump_lines_room(records);
  case LineCut::anchored:
    // Four characters a byte (token and text) and six a line, which holds
    // eight bytes at least.
    return 4 * bytes + 6 * (bytes / kShortestAnchoredLine + 1);
  case LineCut::changes:
    // Each record a comment line, its line and an end label after it; and
    // the two notes of where a file ends, each shorter than a line.
    return 2 * dump_lines_room(records) + records * kLongestEndLabel +
           2 * kLongestDumpLine;
  }
  return 0;
}

// What the lines of a pass carry from one piece of the input to the next.
struct DumpLines {
  LineShape shape;
  LineCut cut = LineCut::records;
  bool exact = false;        // the last line holds only the bytes left
  std::uint64_t address = 0; // of the next byte, modulo 2^64
  std::uint64_t offset = 0;  // the bytes of the input in lines so far
  std::uint16_t hash = 0;    // --anchored: after the last line's bytes
  // --diff: the last record was listed and its region is not yet closed by
  // an end label; the note that the old file ended is written.
  bool region_open = false;
  bool old_end_told = false;
};

// The old file's bytes (--diff) at the offsets of the bytes of the input
// beside them: `count` of them, fewer than those where the old file ends;
// and how many it has given in all, its length once it has ended.
struct OldBytes {
  const unsigned char *bytes = nullptr;
  std::size_t count = 0;
  std::uint64_t length = 0;
};

struct PieceLines {
  std::size_t bytes;  // of the input, in the lines made
  std::size_t length; // the characters written
};

// The lines that lie whole among the `count` bytes at `bytes`, as d.cut
// cuts and chooses them, each with its line end, at out
// (piece_lines_room(count, d.cut)); d moves past them. The bytes after
// them wait for more, or for put_last_lines.
PieceLines put_piece_lines(DumpLines &d, const unsigned char *bytes,
                           std::size_t count, const OldBytes &old, char *out);

// The end of a dump, after the last piece: the line of the `count` bytes
// left (fewer than a line; with zero bytes after them, which fill the line
// unless d.exact), and with addresses the end label. For --diff, the end
// label closes an open region, and an input shorter than the old file,
// read to its end, ends with a note of where each ends.
std::size_t put_last_lines(DumpLines &d, const unsigned char *bytes,
                           std::size_t count, const OldBytes &old, char *out);

// The fewest digits of the labels of a listing of `bytes` bytes (the 00
// fillers included) from `first` on: those of its widest label, the end
// label's; sixteen where the addresses wrap at 2^64.
std::size_t listing_label_digits(std::uint64_t first, std::uint64_t bytes);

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
