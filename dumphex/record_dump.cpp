// The dump pass: the length is taken before the output is opened, so an
// input over the limit leaves an existing output file untouched.
#include "record_dump.h"

#include "error_report.h"
#include "exit_status.h"

std::int64_t record_count(std::uint64_t input_length) {
  std::uint64_t count = input_length / kRecordLength +
                        (input_length % kRecordLength != 0 ? 1 : 0);
  if (count > static_cast<std::uint64_t>(kMaxRecordCount))
    raise_error(ErrorCode::overflow, FailurePosition::dump_record_count);
  return static_cast<std::int64_t>(count);
}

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

int dump_records(Run &run, const std::string &input_name,
                 const std::string &output_name) {
  using P = FailurePosition;
  open_for_record_reading(run.input, input_name, P::dump_open_input);
  std::int64_t count =
      record_count(file_length(run.input, P::dump_file_length));
  open_for_writing(run.output, output_name, run.input, P::dump_open_output);
  for (std::int64_t r = 1; r <= count; ++r) {
    read_record(run.input, r, P::dump_read_record);
    format_dump_line(run.input.record, run.line);
    write_text(run.output, run.line, P::dump_write_line);
    write_line_end(run.output, P::dump_write_line_end);
  }
  close_file(run.input, P::dump_close_input);
  close_file(run.output, P::dump_close_output);
  return kExitSuccess;
}
