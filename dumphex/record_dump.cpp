// The dump pass: the length is taken before the output is opened, so an
// input over the limit leaves an existing output file untouched.
#include "record_dump.h"

#include "dump_positions.h"
#include "exit_status.h"

namespace {

constexpr const char *kTooLong =
    "the input is over 524272 bytes (the most one listing holds)";
static_assert(kMaxRecordCount * kRecordLength == 524272);

} // namespace

std::uint64_t record_count(std::uint64_t input_length) {
  return input_length / kRecordLength +
         (input_length % kRecordLength != 0 ? 1 : 0);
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

int dump_records(Run &run, const FileNames &names) {
  namespace at = dump_position;
  open_for_record_reading(run.input, names.input, at::open_input);
  std::uint64_t count = record_count(file_length(run.input, at::file_length));
  if (count > kMaxRecordCount)
    raise_error(ErrorCode::overflow, at::record_count, &run.input.name,
                kTooLong);
  open_for_writing(run.output, names.output, run.input, at::open_output);
  for (std::uint64_t r = 1; r <= count; ++r) {
    read_record(run.input, r, at::read_record);
    format_dump_line(run.input.record, run.line);
    write_text(run.output, run.line, at::write_line);
    write_line_end(run.output, at::write_line_end);
  }
  close_file(run.input, at::close_input);
  close_file(run.output, at::close_output);
  return kExitSuccess;
}
