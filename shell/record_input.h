// dumphex's way of reading: records of 16 bytes, in order, to the end of
// the input, whatever it is: a regular file, a pipe, a FIFO, a terminal or
// a file whose length stat gets wrong (/proc, /sys).
#pragma once

#include "file_access.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t kRecordLength = 16;

struct RecordInput {
  OpenFile file;
  bool ended = false; // the end of the input, or of the part, has been met
  // The bytes of the part still to read: no read goes past them, so that
  // an input shared with the next reader is left where the part ends.
  std::uint64_t left = UINT64_MAX;
};

// Opens the name (or standard input, for "-") for reading; a FIFO waits
// here for its writer. A folder is refused with 75.
void open_for_record_reading(RecordInput &f, const std::string &name,
                             FailurePosition where);

// The failure positions of skip_input's calls.
struct SkipPositions {
  FailurePosition find;     // lseek: where the input stands, seekable or not
  FailurePosition seek;     // lseek: the new place
  FailurePosition seek_end; // lseek: the end, for a place past any end
  FailurePosition read;     // read: the bytes of a stream, dropped
};
// Passes the next `count` bytes of the input (none: no call at all). An
// input that lseek can position is positioned there; a stream (lseek
// fails with ESPIPE: a pipe, FIFO, socket or terminal) is read and the
// bytes dropped, never past the point. Past the end of the input the part
// is empty.
void skip_input(RecordInput &f, std::uint64_t count, const SkipPositions &at);

// Reads up to `want` bytes of the part at `at`, and gives how many came: 0
// at its end. One read, or with `whole` as many as it takes to get all of
// them or meet the end, as a pipe may hand out fewer.
std::size_t read_bytes(RecordInput &f, unsigned char *at, std::size_t want,
                       bool whole, FailurePosition where);
