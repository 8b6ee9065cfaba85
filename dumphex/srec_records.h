// Motorola S-records read into an image: S0 (header), S1, S2 and S3 (data
// at 16-, 24- and 32-bit addresses), S5 and S6 (the count of data records
// before them), S7, S8 and S9 (the start address, and the end), every one
// checked.
#pragma once

#include "memory_image.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Reads the records of `text` into the image; the fault of the first bad
// record: a start that is not "S", a type of none of these, a character
// that is no hex digit, a count the line does not hold, a checksum that
// does not match, bytes past the record's addresses, a byte another record
// gave another value, a count record that does not match the data records
// of the whole text, a second header or end record. The records may come
// in any order, and a text without an end record passes,
// as writers leave it out where there is no start. Empty lines pass. A
// start address of 0 is taken as none, as writers put 0 where there is
// none. Throws std::bad_alloc where the image does not fit.
std::optional<RecordFault> read_srec(std::string_view text, MemoryImage &image);

// The same a piece of the text at a time, for a file read in pieces.
struct SrecReading {
  MemoryImage &image;
  RecordLines lines; // the piece, and the number of its last line read
  std::uint64_t data_records = 0;
  // The count records (their lines and counts), checked at the end.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> counts;
  bool ended = false; // an end record came
  std::string bytes;  // of the record being read

  explicit SrecReading(MemoryImage &into) : image(into) {}
};
// Reads the records of `lines`, whole lines (the last one may lack its
// line end only at the end of the text).
std::optional<RecordFault> read_srec_lines(SrecReading &r,
                                           std::string_view lines);
// After the last piece: the fault of a count record that does not match
// the data records of the whole text.
std::optional<RecordFault> end_srec(const SrecReading &r);
