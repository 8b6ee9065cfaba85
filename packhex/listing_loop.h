// The listing loop of packhex: line by line into blocks of the output file.
#pragma once

#include "pack_options.h"
#include "run_frame.h"

#include <cstddef>

// A block goes out at the first line end with at least this many bytes
// pending, and at the end of the listing; one mark "T" shows each block.
constexpr std::size_t kBlockBytes = 512;

// The conversion of packhex; returns kExitSuccess, or kExitInvalidInput
// after the message for the first invalid token.
int pack_listing(Run &run, const PackSettings &settings,
                 const FileNames &names);
