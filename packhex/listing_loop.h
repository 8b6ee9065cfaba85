// The listing loop of packhex: line by line into blocks of the output file.
#pragma once

#include "pack_options.h"
#include "run_frame.h"

#include <cstddef>

// A block goes out at the first line end with at least this many bytes
// pending, and at the end of the listing; one mark "T" shows each block.
constexpr std::size_t kBlockBytes = 512;

// With --buffered the listing is read in chunks of this many bytes, and a
// block goes out at the first line end with this many bytes pending; and
// on an input that may keep the program waiting (anything but a regular
// file), before each read that may wait, with whatever whole lines are
// pending, so that nothing converted waits on the input.
constexpr std::size_t kBufferedChunkSize = 65536;
constexpr std::size_t kBufferedBlockBytes = 65536;

// The conversion of packhex; returns kExitSuccess, or kExitInvalidInput
// after the message for the first invalid token.
int pack_listing(Run &run, const PackSettings &settings,
                 const FileNames &names);
// The same with --buffered: the same bytes and messages, in larger blocks.
int pack_buffered(Run &run, const PackSettings &settings,
                  const FileNames &names);
