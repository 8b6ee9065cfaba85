// dumphex's way of reading: records of 16 bytes, in order, to the end of
// the input, whatever it is: a regular file, a pipe, a FIFO, a terminal or
// a file whose length stat gets wrong (/proc, /sys).
#pragma once

#include "file_access.h"

#include <array>
#include <cstddef>

constexpr std::size_t kRecordLength = 16;

struct RecordInput {
  OpenFile file;
  std::array<unsigned char, kRecordLength> record{}; // filled by read_record
  bool ended = false; // the end of the input has been met
};

// Opens the name (or standard input, for "-") for reading; a FIFO waits
// here for its writer. A folder is refused with 75.
void open_for_record_reading(RecordInput &f, const std::string &name,
                             FailurePosition where);
// Fills f.record with the next 16 bytes, zeros past the end of the input,
// and gives how many came from the input: 0 when none was left. One read a
// record, topped up where a pipe hands out fewer.
std::size_t read_record(RecordInput &f, FailurePosition where);
