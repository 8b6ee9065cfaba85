// The dump pass: records in order until the input ends, each written as
// its dump line at once.
#include "record_dump.h"

#include "dump_positions.h"
#include "exit_status.h"
#include "output_file.h"

void format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                      std::string &line) {
  static constexpr char digits[] = "0123456789ABCDEF";
  line.clear();
  for (unsigned char b : record) {
    line += digits[b >> 4];
    line += digits[b & 0xF];
    line += ' ';
  }
}

int dump_records(Run &run, const FileNames &names) {
  namespace at = dump_position;
  RecordInput input;
  OutputFile output;
  open_for_record_reading(input, names.input, at::open_input);
  open_for_writing(output, names.output, input.file, run.settings.quiet,
                   at::open_output);
  while (read_record(input, at::read_record)) {
    format_dump_line(input.record, run.line);
    write_text(output, run.line, at::write_line);
    write_line_end(output, at::write_line_end);
  }
  close_file(input.file, at::close_input);
  close_file(output.file, at::close_output);
  return kExitSuccess;
}
