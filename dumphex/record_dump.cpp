// The dump pass: records in order until the input or the part ends, each
// written as its dump line at once.
#include "record_dump.h"

#include "address_label.h"
#include "break_key.h"
#include "dump_positions.h"
#include "exit_status.h"
#include "hex_digits.h"
#include "output_file.h"

#include <cstring>

namespace {

// "/0100:", without the blank.
char *put_label(std::uint64_t address, char *at) {
  AddressBuffer label;
  std::string_view text = address_digits(address, label);
  *at++ = '/';
  std::memcpy(at, text.data(), text.size());
  at += text.size();
  *at++ = ':';
  return at;
}

} // namespace

char *put_tokens(const unsigned char *bytes, std::size_t count, char *at) {
  for (std::size_t i = 0; i < count; ++i) {
    at[0] = kHexDigits[bytes[i] >> 4];
    at[1] = kHexDigits[bytes[i] & 0xF];
    at[2] = ' ';
    at += 3;
  }
  return at;
}

char *put_text(const unsigned char *bytes, std::size_t count, char *at) {
  for (std::size_t i = 0; i < count; ++i)
    at[i] = bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i])
                                                 : '.';
  return at + count;
}

std::string_view
format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                 std::size_t count, std::optional<std::uint64_t> address,
                 bool text, char *buffer) {
  char *at = buffer;
  if (address) {
    at = put_label(*address, at);
    *at++ = ' ';
  }
  at = put_tokens(record.data(), count, at);
  if (text) {
    std::size_t missing = 3 * (kRecordLength - count);
    std::memset(at, ' ', missing); // the ";" stays in its column
    at += missing;
    std::memcpy(at, "; |", 3);
    at = put_text(record.data(), count, at + 3);
    *at++ = '|';
  }
  return {buffer, static_cast<std::size_t>(at - buffer)};
}

std::string_view format_end_label(std::uint64_t address, char *buffer) {
  return {buffer,
          static_cast<std::size_t>(put_label(address, buffer) - buffer)};
}

namespace {

// The next record. Reading may keep the program waiting (a FIFO, a
// terminal): a signal then ends the run at once, and one that came while a
// line was written ends it here, after the whole line.
std::size_t read_next_record(RecordInput &input) {
  InputWait wait(false);
  return read_record(input, dump_position::read_record);
}

} // namespace

void open_dump_files(RecordInput &input, OutputFile &output, const Run &run,
                     const DumpSettings &settings, const FileNames &names) {
  namespace at = dump_position;
  open_for_record_reading(input, names.input, at::open_input);
  refuse_input_of_streams(input.file, run.quiet, at::input_streams);
  skip_input(input, settings.skip,
             {at::find_input_place, at::seek_input, at::seek_input_end,
              at::skip_stream});
  input.left = settings.length.value_or(input.left);
  open_for_writing(
      output, names.output, input.file,
      {.screen_is_free = run.quiet,
       .open = at::open_output,
       .terminal = at::output_terminal,
       .replace = {at::look_at_output, at::create_new_output,
                   at::keep_owner_and_mode, at::close_first_output}});
}

int dump_records(Run &run, const DumpSettings &settings,
                 const FileNames &names) {
  namespace at = dump_position;
  RecordInput input;
  OutputFile output;
  {
    InputWait wait(false); // a FIFO waits for its writer, a stream's skip
    open_dump_files(input, output, run, settings, names);
  }
  run.line.resize(kLongestDumpLine);
  const std::string_view line_end = settings.lf ? "\n" : "\r\n";
  // The offset in the input of the first byte dumped, unless an origin
  // is given; modulo 2^64, as packhex counts.
  std::uint64_t address = settings.origin.value_or(settings.skip);
  while (std::size_t got = read_next_record(input)) {
    std::size_t count = settings.exact ? got : kRecordLength;
    std::string_view line = format_dump_line(
        input.record, count,
        settings.addresses ? std::optional(address) : std::nullopt,
        settings.ascii, run.line.data());
    write_text(output, line, at::write_line);
    write_text(output, line_end, at::write_line_end);
    address += count;
  }
  if (settings.addresses) {
    write_text(output, format_end_label(address, run.line.data()),
               at::write_line);
    write_text(output, line_end, at::write_line_end);
  }
  close_file(input.file, at::close_input);
  finish_output(output, true,
                {.close = at::close_output,
                 .sync = at::sync_output,
                 .rename = at::replace_output});
  return kExitSuccess;
}
