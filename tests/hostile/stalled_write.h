// Writes that wait on a reader that takes nothing: a FIFO of 4 KiB that
// nobody reads yet, as the output of packhex's block or dumphex's lines.
#pragma once

#include "test_support.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The bytes of a block of n, without a period: a write that lost its place
// in the block, and wrote a part again, would show.
std::string block_bytes(std::size_t n);

// The program, once it is seen to wait in the write; the reader is the
// caller's, not blocking. in_child runs in the child before the program.
struct WaitingWrite {
  int reader;
  Child child;
};
// packhex writing a block of `tokens` bytes (a line of them, and the same
// line again unless it is the last).
WaitingWrite start_block_write(const TempDir &dir, std::size_t tokens,
                               bool quiet = false, bool last = false,
                               const std::function<void()> &in_child = {});
// dumphex writing the dump of 6000 bytes: 81 whole lines (4,050 bytes)
// fill the FIFO, and the characters of the 82nd wait for room.
WaitingWrite start_line_write(const TempDir &dir,
                              const std::function<void()> &in_child = {});

// Either of them, and what the reader gets once the write is given up:
// packhex's block of 6000 bytes, or dumphex's line after 81 lines.
struct StalledWriter {
  std::string name;
  std::function<WaitingWrite(const TempDir &, const std::function<void()> &)>
      start;
  std::string taken;
};
std::vector<StalledWriter> stalled_writers();
