// The listing loop of packhex: the listing, line by line or a run of lines
// at a time, into blocks of the output file.
#pragma once

#include "line_input.h"
#include "pack_options.h"
#include "run_frame.h"

#include <cstddef>

// How a pass goes: the one loop takes its sizes from here.
struct PackPace {
  std::size_t chunk; // the listing is read this many bytes a read
  // A block goes out at the first line end with at least this many bytes
  // pending, and at the end of the listing; one mark "T" shows each block.
  std::size_t block;
  // On an input that may keep the program waiting (anything but a regular
  // file), the whole lines pending go out as a block before each read that
  // may wait, so that nothing converted waits on the input.
  bool write_before_wait;
};

// The listing is fetched 128 bytes a read (kReadChunkSize), and written in
// blocks of 512 bytes: the calls of the DOS program the format comes from,
// which the fault tests and the benchmark floors count.
constexpr PackPace kRecordPack{kReadChunkSize, 512, false};
// --buffered: large reads and blocks, the same bytes and messages.
constexpr PackPace kBufferedPack{65536, 65536, true};

// The conversion of packhex; returns kExitSuccess, or kExitInvalidInput
// after the message for the first invalid token.
int pack_listing(Run &run, const PackSettings &settings,
                 const FileNames &names);
