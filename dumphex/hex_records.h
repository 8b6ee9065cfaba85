// Intel HEX read into an image: records 00 (data), 01 (end of file), 02
// (extended segment address: the segment base plus a 16-bit offset that
// wraps within its 64 KiB), 03 (start segment address), 04 (extended
// linear address) and 05 (start linear address), every one checked.
#pragma once

#include "memory_image.h"

#include <optional>
#include <string_view>

// Reads the records of `text` into the image; the fault of the first bad
// record: a start that is not ":", a character that is no hex digit, a
// length the line does not hold, a checksum that does not match, a type of
// none of these, an address past FFFFFFFF, a byte another record gave
// another value, a second start address, a record after the end of file,
// or no end of file. Empty lines pass. Throws std::bad_alloc where the
// image does not fit.
std::optional<RecordFault> read_intel_hex(std::string_view text,
                                          MemoryImage &image);

// The same a piece of the text at a time, for a file read in pieces.
struct IntelHexReading {
  MemoryImage &image;
  RecordLines lines; // the piece, and the number of its last line read
  // The base of the data records' offsets: a segment's (02), which they
  // wrap within, or the upper 16 bits of a linear address (04).
  std::uint64_t base = 0;
  bool segmented = false;
  bool ended = false; // the end-of-file record came
  std::string bytes;  // of the record being read

  explicit IntelHexReading(MemoryImage &into) : image(into) {}
};
// Reads the records of `lines`, whole lines (the last one may lack its
// line end only at the end of the text).
std::optional<RecordFault> read_intel_hex_lines(IntelHexReading &r,
                                                std::string_view lines);
// After the last piece: the fault of a text without an end of file.
std::optional<RecordFault> end_intel_hex(const IntelHexReading &r);
