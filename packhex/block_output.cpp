// Block output: the size test runs only at line ends, so a block holds whole
// lines and a break or an error leaves whole blocks in the file.
#include "block_output.h"

void open_output(Run &run, const std::string &output_name) {
  open_for_writing(run.output, output_name, run.input,
                   FailurePosition::pack_open_output);
}

void block_write(Run &run) {
  if (!run.block.empty())
    write_text(run.output, run.block, FailurePosition::pack_write_block);
  print_item(run.console, "T");
  run.block.clear();
}

bool line_end_step(Run &run, bool end_of_input) {
  if (end_of_input) {
    block_write(run);
    finish(run);
    return true;
  }
  if (run.block.size() > kBlockThreshold) block_write(run);
  return false;
}

void finish(Run &run) {
  close_file(run.input, FailurePosition::pack_close_input);
  close_file(run.output, FailurePosition::pack_close_output);
}
