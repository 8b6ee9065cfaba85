// The dump loop: a piece read, the lines of its whole records made by
// put_dump_lines and written, the bytes of a record that the read cut kept
// for the next piece; at the end the last short line and the end label.
#include "dump_loop.h"

#include "break_key.h"
#include "diagnostic.h"
#include "dump_positions.h"
#include "exit_status.h"
#include "hex_records.h"
#include "output_file.h"
#include "srec_records.h"

#include <array>
#include <cstring>
#include <new>

namespace {

namespace at = dump_position;

// Opens the input, passes what --skip asks for and bounds the part by
// --length. A FIFO's open and the skip of a stream may wait.
void open_dump_input(RecordInput &input, const Run &run,
                     const DumpSettings &settings, const FileNames &names) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_record_reading(input, names.input, at::open_input);
  refuse_input_of_streams(input.file, run.quiet, at::input_streams);
  skip_input(input, settings.skip,
             {at::find_input_place, at::seek_input, at::seek_input_end,
              at::skip_stream});
  input.left = settings.length.value_or(input.left);
}

// Opens the output; nothing is written.
void open_dump_output(OutputFile &output, const RecordInput &input,
                      const Run &run, const FileNames &names) {
  open_for_writing(
      output, names.output, input.file,
      {.screen_is_free = run.quiet,
       .open = at::open_output,
       .terminal = at::output_terminal,
       .replace = {at::look_at_output, at::create_new_output,
                   at::keep_owner_and_mode, at::close_first_output}});
}

// The lines made, each ended by the shape's line end, go out as the pace
// says; a break that came meanwhile ends the run after them.
void write_lines(OutputFile &output, std::string_view lines,
                 std::string_view line_end, const DumpPace &pace) {
  if (!pace.line_by_line) {
    if (!lines.empty()) write_text(output, lines, at::write_line);
  } else {
    // No line holds a CR or an LF before its line end.
    for (std::size_t end; (end = lines.find(line_end)) != lines.npos;) {
      write_text(output, lines.substr(0, end), at::write_line);
      write_text(output, line_end, at::write_line_end);
      lines.remove_prefix(end + line_end.size());
    }
  }
  if (break_pending()) raise_break();
}

// The records of --from read 64 KiB a read at either pace, and read into
// the image a piece of whole lines at a time; the fault of the first bad
// record.
std::optional<RecordFault> read_image(RecordInput &input, const Run &run,
                                      InputFormat from, MemoryImage &image) {
  constexpr std::size_t kPiece = 65536;
  IntelHexReading hex(image);
  SrecReading srec(image);
  auto read_lines = [&](std::string_view lines) {
    return from == InputFormat::ihex ? read_intel_hex_lines(hex, lines)
                                     : read_srec_lines(srec, lines);
  };
  // An image of records in order grows in place: a byte takes two digits
  // of a regular file at least.
  const struct stat st = stat_of(input.file, at::read_image);
  if (S_ISREG(st.st_mode) && st.st_size > 0)
    image.first_room = static_cast<std::size_t>(st.st_size) / 2;
  // The text read, after the start of a line that the last read cut.
  std::string text;
  std::size_t kept = 0;
  for (;;) {
    if (text.size() < kept + kPiece) text.resize(kept + kPiece);
    std::size_t got;
    {
      InputWait wait(line_open_on_terminal(run.console));
      got = read_bytes(input,
                       reinterpret_cast<unsigned char *>(text.data()) + kept,
                       kPiece, false, at::read_image);
    }
    const std::string_view all(text.data(), kept + got);
    const std::size_t last_end = all.rfind('\n');
    const std::size_t whole = got == 0               ? all.size()
                              : last_end == all.npos ? 0
                                                     : last_end + 1;
    if (auto fault = read_lines(all.substr(0, whole))) return fault;
    if (got == 0)
      return from == InputFormat::ihex ? end_intel_hex(hex) : end_srec(srec);
    kept = all.size() - whole;
    std::memmove(text.data(), text.data() + whole, kept);
  }
}

// A bad record: the invalid-input message on the screen, and on standard
// error "FILE:LINE:COLUMN: error: WHY".
[[gnu::cold]] void report_bad_record(Run &run, std::string_view file,
                                     const RecordFault &fault) {
  Console &c = run.console;
  print_item(c, screen_texts(run.language).invalid_input);
  print_number(c, static_cast<long long>(fault.line));
  end_line(c);
  NumberBuffer line_digits, column_digits;
  print_diagnostic(c, {diagnostic_name(c, file, run.name_buffer), ":",
                       decimal_digits(fault.line, line_digits), ":",
                       decimal_digits(fault.column, column_digits),
                       ": error: ", fault.why});
}

// The comment lines of the start address and the header:
// ";@start 08000131" (";@start 0000:7C00" from an 03 record) and
// ";@header "TEXT"" for printable ASCII without " and \, else ";@header"
// and the bytes as hex tokens.
std::string note_lines(const MemoryImage &image, std::string_view line_end) {
  std::string notes;
  if (image.header && !image.header->empty()) {
    const std::string &h = *image.header;
    const bool text = std::all_of(h.begin(), h.end(), [](char ch) {
      auto b = static_cast<unsigned char>(ch);
      return b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
    });
    notes += ";@header";
    if (text) {
      notes += " \"" + h + "\"";
    } else {
      for (char ch : h)
        notes += " " + hex_text(static_cast<unsigned char>(ch), 2);
    }
    notes += line_end;
  }
  if (image.start) {
    const StartAddress &s = *image.start;
    notes += ";@start ";
    notes += s.segmented ? hex_text(s.segment, 4) + ":" + hex_text(s.offset, 4)
                         : hex_text(s.address, 8);
    notes += line_end;
  }
  return notes;
}

// The lines of a region of the image: the first up to the next multiple
// of 16 (shorter where the region starts between), whole lines as many at
// a time as the pace's piece holds, the last short one and the end label.
void list_region(OutputFile &output, std::uint64_t address,
                 std::string_view bytes, const LineShape &shape, char *lines,
                 const DumpPace &pace) {
  auto data = [&](std::size_t at) {
    return reinterpret_cast<const unsigned char *>(bytes.data()) + at;
  };
  // A short line from a record's copy, as put_short_line reads 16 bytes.
  auto short_line = [&](std::size_t at, std::size_t count, char *out) {
    std::array<unsigned char, kRecordLength> record{};
    std::memcpy(record.data(), data(at), count);
    return put_short_line(record.data(), count, address + at, shape, out);
  };
  std::size_t at = 0;
  if (const std::size_t into = address % kRecordLength; into != 0) {
    const std::size_t count = std::min(kRecordLength - into, bytes.size());
    std::size_t length = short_line(0, count, lines);
    at = count;
    if (at == bytes.size())
      length += put_end_label(address + at, shape, lines + length);
    write_lines(output, {lines, length}, shape.line_end, pace);
    if (at == bytes.size()) return;
  }
  const std::size_t per_piece = pace.piece / kRecordLength;
  for (;;) {
    const std::size_t records =
        std::min(per_piece, (bytes.size() - at) / kRecordLength);
    std::size_t length =
        put_dump_lines(data(at), records, address + at, shape, lines);
    at += records * kRecordLength;
    const bool last = bytes.size() - at < kRecordLength;
    if (last) {
      if (at < bytes.size())
        length += short_line(at, bytes.size() - at, lines + length);
      length += put_end_label(address + bytes.size(), shape, lines + length);
    }
    write_lines(output, {lines, length}, shape.line_end, pace);
    if (last) return;
  }
}

// dumphex --from: the records read whole and checked, then the output
// opened (a bad record leaves it untouched) and the image listed, its
// notes first, then its regions in address order.
int dump_image(Run &run, const DumpSettings &settings, const FileNames &names,
               RecordInput &input, OutputFile &output, const DumpPace &pace) {
  MemoryImage image;
  std::optional<RecordFault> fault;
  try {
    fault = read_image(input, run, settings.from, image);
    if (!fault) join_touching(image);
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, at::hold_image, input.file.name,
                kOutOfMemory);
  }
  if (fault) {
    report_bad_record(run, names.input, *fault);
    close_file(input.file, at::close_input);
    return kExitInvalidInput;
  }
  open_dump_output(output, input, run, names);
  const LineShape shape{true, settings.ascii, settings.lf ? "\n" : "\r\n"};
  run.line.resize(pass_room(pace));
  char *lines = run.line.data() + kRecordLength + pace.piece;
  const std::string notes = note_lines(image, shape.line_end);
  write_lines(output, notes, shape.line_end, pace);
  for (const auto &[address, bytes] : image.spans)
    list_region(output, address, bytes, shape, lines, pace);
  close_file(input.file, at::close_input);
  finish_output(output, {.close = at::close_output,
                         .sync = at::sync_output,
                         .rename = at::replace_output});
  return kExitSuccess;
}

} // namespace

int dump_listing(Run &run, const DumpSettings &settings,
                 const FileNames &names) {
  const DumpPace pace = settings.buffered ? kBufferedDump : kRecordDump;
  RecordInput input;
  OutputFile output;
  open_dump_input(input, run, settings, names);
  if (settings.from != InputFormat::binary)
    return dump_image(run, settings, names, input, output, pace);
  open_dump_output(output, input, run, names);
  const LineShape shape{settings.addresses, settings.ascii,
                        settings.lf ? "\n" : "\r\n"};
  // One room for the run, taken once: within what the program reserves at
  // its start for the pace of a record a read.
  run.line.resize(pass_room(pace));
  auto *piece = reinterpret_cast<unsigned char *>(run.line.data());
  char *lines = run.line.data() + kRecordLength + pace.piece;
  // The offset in the input of the first byte dumped, unless an origin
  // is given; modulo 2^64, as packhex counts.
  std::uint64_t address = settings.origin.value_or(settings.skip);
  std::size_t cut = 0; // bytes of a record that the last read cut
  for (;;) {
    std::size_t got;
    {
      // Every line converted is written: a signal now loses none.
      InputWait wait(line_open_on_terminal(run.console));
      got = read_bytes(input, piece + cut,
                       pace.whole_pieces ? pace.piece - cut : pace.piece,
                       pace.whole_pieces, at::read_record);
    }
    if (got == 0) break;
    std::size_t records = (cut + got) / kRecordLength;
    std::size_t length = put_dump_lines(piece, records, address, shape, lines);
    write_lines(output, {lines, length}, shape.line_end, pace);
    address += records * kRecordLength;
    cut = (cut + got) % kRecordLength;
    std::memmove(piece, piece + records * kRecordLength, cut);
  }
  // The last line, filled with zero bytes unless --exact, and the end label.
  std::size_t length = 0;
  if (cut > 0) {
    std::memset(piece + cut, 0, kRecordLength - cut);
    std::size_t count = settings.exact ? cut : kRecordLength;
    length = put_short_line(piece, count, address, shape, lines);
    address += count;
  }
  if (settings.addresses)
    length += put_end_label(address, shape, lines + length);
  write_lines(output, {lines, length}, shape.line_end, pace);
  close_file(input.file, at::close_input);
  finish_output(output, {.close = at::close_output,
                         .sync = at::sync_output,
                         .rename = at::replace_output});
  return kExitSuccess;
}
