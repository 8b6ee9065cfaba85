// An image read from Intel HEX or S-records, held in memory: its bytes at
// their addresses as spans in address order, however its records came, the
// start address and the S0 header; and what a bad record makes of a read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A start address: linear (05, S7/S8/S9), or a segment and an offset (03).
struct StartAddress {
  std::uint32_t address = 0;
  bool segmented = false;
  std::uint16_t segment = 0, offset = 0;
};

struct MemoryImage {
  // The bytes from each address on; no two overlap, and a span may begin
  // where another ends (records that came out of order).
  std::map<std::uint64_t, std::string> spans;
  std::optional<StartAddress> start;
  std::optional<std::string> header; // S0's bytes
  // The span the last bytes went into: records in order go on there.
  std::map<std::uint64_t, std::string>::iterator last = spans.end();
  // Where the span after `last` begins: `last` may grow up to there.
  std::uint64_t last_limit = 0;
  // The room the first span takes at once: the most bytes the records'
  // text can give, so that an image of records in order grows in place.
  std::size_t first_room = 0;

  MemoryImage() = default;
  MemoryImage(const MemoryImage &) = delete; // `last` points into spans
  MemoryImage &operator=(const MemoryImage &) = delete;
};

// Where a record is bad and why, for "FILE:LINE:COLUMN: error: WHY".
struct RecordFault {
  std::uint64_t line = 0;
  std::size_t column = 0;
  std::string why;
};

// Adds the bytes at `address` on (the last one below 2^32); where an
// earlier record gave one of their addresses another byte, the fault at its
// column in the record, `data_column` being the first byte's. Throws
// std::bad_alloc where the image does not fit.
std::optional<RecordFault> add_bytes(MemoryImage &image, std::uint64_t address,
                                     std::string_view bytes, std::uint64_t line,
                                     std::size_t data_column);

// Makes each run of spans that touch one span: the regions of the image.
// Throws std::bad_alloc where the image does not fit.
void join_touching(MemoryImage &image);

// The records of a file one line at a time: LF or CR LF line ends, the last
// line ended or not.
struct RecordLines {
  std::string_view text;
  std::size_t at = 0;
  std::uint64_t number = 0; // of the last line given
};
// The next line, without its line end; false after the last one.
bool next_record_line(RecordLines &lines, std::string_view &line);

// What reading the hex digits of a record from `first` on (a 1-based
// column) gives: the bytes and their sum, or the fault of the first character
// that is no hex digit, or of an odd number of them.
std::optional<RecordFault> record_digits(std::string_view line,
                                         std::size_t first,
                                         std::uint64_t number,
                                         std::string &bytes, unsigned &sum);

// A character as a fault shows it: printable ASCII but \ and " as itself,
// any other byte as \xNN.
std::string shown_character(char c);

// "4F", "0800": the digits of `value` in `digits` upper-case hex digits.
std::string hex_text(std::uint64_t value, int digits);
