// Block output of packhex: bytes collect in the run's block buffer and go to
// the output file in blocks of at least 512 bytes, one "T" per block.
#pragma once

#include "program_shell.h"

constexpr std::size_t kBlockThreshold = 511; // write once more is pending

void open_output(Run &run, const std::string &output_name);
inline void append_byte(Run &run, unsigned char b) {
  run.block.push_back(static_cast<char>(b));
}
// One write of the whole buffer (none when it is empty), then the mark "T".
void block_write(Run &run);
// After every line: at the end of input writes the rest and finishes (and
// returns true); otherwise writes a block when more than 511 bytes wait.
bool line_end_step(Run &run, bool end_of_input);
// Closes the input, then the output.
void finish(Run &run);
