// The dump pass: records in order until the input ends, each written as
// its dump line at once.
#include "record_dump.h"

#include "address_label.h"
#include "dump_positions.h"
#include "exit_status.h"
#include "hex_digits.h"
#include "output_file.h"

#include <cstring>

std::string_view
format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                 std::size_t count, std::optional<std::uint64_t> address,
                 char *room) {
  char *at = room;
  if (address) {
    AddressRoom label;
    std::string_view text = address_digits(*address, label);
    *at++ = '/';
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    *at++ = ':';
    *at++ = ' ';
  }
  for (std::size_t i = 0; i < count; ++i) {
    at[0] = kHexDigits[record[i] >> 4];
    at[1] = kHexDigits[record[i] & 0xF];
    at[2] = ' ';
    at += 3;
  }
  return {room, static_cast<std::size_t>(at - room)};
}

int dump_records(Run &run, const FileNames &names) {
  namespace at = dump_position;
  const Settings &settings = run.settings;
  RecordInput input;
  OutputFile output;
  open_for_record_reading(input, names.input, at::open_input);
  open_for_writing(output, names.output, input.file, settings.quiet,
                   at::open_output);
  run.line.resize(kLongestDumpLine);
  std::uint64_t address = settings.origin.value_or(0);
  while (std::size_t got = read_record(input, at::read_record)) {
    std::size_t count = settings.exact ? got : kRecordLength;
    std::string_view line = format_dump_line(
        input.record, count,
        settings.addresses ? std::optional(address) : std::nullopt,
        run.line.data());
    write_text(output, line, at::write_line);
    write_line_end(output, at::write_line_end);
    address += kRecordLength; // modulo 2^64, as packhex counts
  }
  close_file(input.file, at::close_input);
  close_file(output.file, at::close_output);
  return kExitSuccess;
}
