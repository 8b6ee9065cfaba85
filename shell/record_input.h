// dumphex's way of reading: records of 16 bytes, in order, to the end of
// the input, whatever it is: a regular file, a pipe, a FIFO, a terminal or
// a file whose length stat gets wrong (/proc, /sys).
#pragma once

#include "file_access.h"
#include "retry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unistd.h>

constexpr std::size_t kRecordLength = 16;

struct RecordInput {
  OpenFile file;
  bool ended = false; // the end of the input, or of the part, has been met
  // The bytes of the part still to read: no read goes past them, so that
  // an input shared with the next reader is left where the part ends.
  std::uint64_t left = UINT64_MAX;
  // Before the first read, where known: the bytes the input holds (a
  // regular file's size when opened, or the end a skip from the end found)
  // and where it stands (a named file at its start, until a skip moves it).
  std::optional<std::uint64_t> size, place;
};

// Opens the name (or standard input, for "-") for reading; a FIFO waits
// here for its writer. A folder is refused with 75.
void open_for_record_reading(RecordInput &f, const std::string &name,
                             FailurePosition where);

// The failure positions of the calls of skip_input and skip_to_last.
struct SkipPositions {
  FailurePosition find;     // lseek: where the input stands, seekable or not
  FailurePosition seek;     // lseek: the new place
  FailurePosition seek_end; // lseek: the end, for a place past any end
  FailurePosition read;     // read: the bytes of a stream, dropped
  FailurePosition probe{};  // read: whether bytes follow an end at 0
};
// Passes the next `count` bytes of the input (none: no call at all). An
// input that lseek can position is positioned there; a stream (lseek
// fails with ESPIPE: a pipe, FIFO, socket or terminal) is read and the
// bytes dropped, never past the point. Past the end of the input the part
// is empty.
void skip_input(RecordInput &f, std::uint64_t count, const SkipPositions &at);

// Positions the input `count` bytes before its end, or leaves it where it
// stands where fewer are left, and gives the bytes passed. None where the
// end cannot be found so: a stream (lseek fails with ESPIPE), a file whose
// end lseek refuses (EINVAL: a /proc file), or one whose end lseek gives
// where it stands while a read still gets a byte (other /proc files,
// /dev/zero).
std::optional<std::uint64_t> skip_to_last(RecordInput &f, std::uint64_t count,
                                          const SkipPositions &at);

// The bytes the reads will give, where known before the first: what a
// regular file holds from where it stands (found with lseek where that is
// not known), at most the part's bytes; else the part's bytes, where a
// length bounds it.
std::optional<std::uint64_t> bytes_to_read(RecordInput &f,
                                           FailurePosition where);

// Reads up to `want` bytes of the part at `at`, and gives how many came: 0
// at its end. One read, or with `whole` as many as it takes to get all of
// them or meet the end, as a pipe may hand out fewer. Inline: the dump
// loop makes it once a record, and from more than one place.
inline std::size_t read_bytes(RecordInput &f, unsigned char *at,
                              std::size_t want, bool whole,
                              FailurePosition where) {
  if (f.left < want) want = static_cast<std::size_t>(f.left);
  std::size_t got = 0;
  while (!f.ended && got < want) {
    ssize_t n = retry_interrupted(
        [&] { return read(f.file.fd, at + got, want - got); });
    if (n < 0) fail(errno, f.file, where);
    if (n == 0) f.ended = true;
    got += static_cast<std::size_t>(n);
    f.left -= static_cast<std::uint64_t>(n);
    if (!whole) break;
  }
  if (f.left == 0) f.ended = true; // the part has been read
  return got;
}

// Reads the rest of the input, `want` bytes a read at most into `at`, and
// gives how many came.
std::uint64_t read_to_end(RecordInput &f, unsigned char *at, std::size_t want,
                          FailurePosition where);
