// The dump loop: a piece read (and, for --diff, the old file's bytes at the
// same offsets), the lines that lie whole in it made by put_piece_lines and
// written, the bytes after them kept for the next piece; at the end the
// last lines. An image of --from is read whole first, then listed region
// by region by the same line writer.
#include "dump_loop.h"

#include "break_key.h"
#include "diagnostic.h"
#include "dump_positions.h"
#include "exit_status.h"
#include "hex_records.h"
#include "output_file.h"
#include "srec_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace {

namespace at = dump_position;

// The files of a dump, open.
struct DumpFiles {
  RecordInput input;
  RecordInput old; // --diff=OLD
  OutputFile output;
};

// Where the part begins, and how many bytes it lists where that is known.
struct Part {
  std::uint64_t offset; // from where the input stood, the bytes passed
  std::optional<std::uint64_t> size;
};

// Opens the input, passes what --skip asks for and bounds the part by
// --length, and opens the old file of --diff. A FIFO's open and the skip of
// a stream may wait. None where a skip from the end finds no end.
std::optional<Part> open_dump_inputs(DumpFiles &f, Run &run,
                                     const DumpSettings &settings,
                                     const FileNames &names) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_record_reading(f.input, names.input, at::open_input);
  refuse_input_of_streams(f.input.file, run.streams, run.quiet,
                          at::input_streams);
  const SkipPositions skip_at{at::find_input_place, at::seek_input,
                              at::seek_input_end, at::skip_stream,
                              at::probe_input_end};
  std::uint64_t offset = settings.skip;
  if (settings.skip_from_end) {
    std::optional<std::uint64_t> passed =
        skip_to_last(f.input, settings.skip, skip_at);
    if (!passed) return std::nullopt;
    offset = *passed;
  } else {
    skip_input(f.input, settings.skip, skip_at);
  }
  f.input.left = settings.length.value_or(f.input.left);
  std::optional<std::uint64_t> size;
  if (settings.addresses && settings.from == InputFormat::binary)
    size = bytes_to_read(f.input, at::find_input_place);
  if (settings.diff) {
    open_for_record_reading(f.old, names.other_input, at::open_old);
    refuse_input_of_streams(f.old.file, run.streams, run.quiet,
                            at::old_streams);
  }
  return Part{offset, size};
}

// Opens the output, which may be neither input; nothing is written.
void open_dump_output(DumpFiles &f, Run &run, const FileNames &names) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_writing(
      f.output, names.output, f.input.file, run.streams,
      {.screen_is_free = run.quiet,
       .open = at::open_output,
       .terminal = at::output_terminal,
       .replace = {at::look_at_output, at::create_new_output,
                   at::keep_owner_and_mode, at::close_first_output},
       .other_input = f.old.file.fd >= 0 ? &f.old.file : nullptr});
}

// The refusal of a skip from the end of an input that has none to count
// from; the status of a usage problem.
int refuse_skip_from_end(Run &run, const DumpSettings &settings) {
  print_diagnostic(
      run.console,
      {run.program, ": --skip=",
       diagnostic_name(run.console, settings.skip_text, run.name_buffer),
       " needs an input that can seek"});
  return kExitUsage;
}

// The lines as the settings shape them; the labels as wide as the widest
// of the listing where the size of the part is known.
DumpLines dump_lines_for(const DumpSettings &settings, const Part &part) {
  DumpLines d;
  d.shape = {settings.addresses, settings.ascii, settings.lf ? "\n" : "\r\n"};
  d.cut = settings.anchored ? LineCut::anchored
          : settings.diff   ? LineCut::changes
                            : LineCut::records;
  d.exact = settings.exact;
  // The offset in the input of the first byte dumped, unless an origin
  // is given; modulo 2^64, as packhex counts.
  d.address = settings.origin.value_or(part.offset);
  if (part.size) {
    // The 00 fillers of the last line count, without --exact.
    std::uint64_t listed = *part.size;
    const std::uint64_t fill =
        (kRecordLength - listed % kRecordLength) % kRecordLength;
    if (!d.exact)
      listed = listed > UINT64_MAX - fill ? UINT64_MAX : listed + fill;
    d.shape.label_digits = listing_label_digits(d.address, listed);
  }
  return d;
}

// The room of a pass: the line's, reserved at the start, where it fits (a
// record a read); else one of its own, not filled first, as each of its
// characters is written before it is read (filling it was a twentieth of a
// run of 512 KiB with --buffered).
char *take_room(Run &run, std::size_t size, std::unique_ptr<char[]> &larger) {
  if (size <= run.line.capacity()) {
    run.line.resize(size);
    return run.line.data();
  }
  larger = std::make_unique_for_overwrite<char[]>(size);
  return larger.get();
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
  const struct stat &st = input.file.st;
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
               DumpFiles &files, const DumpPace &pace) {
  RecordInput &input = files.input;
  OutputFile &output = files.output;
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
  open_dump_output(files, run, names);
  LineShape shape{true, settings.ascii, settings.lf ? "\n" : "\r\n"};
  // Every label as wide as the image's widest, its last end label's.
  for (const auto &[address, bytes] : image.spans)
    shape.label_digits = std::max(shape.label_digits,
                                  listing_label_digits(address, bytes.size()));
  std::unique_ptr<char[]> larger;
  char *lines = take_room(run, pass_room(pace, LineCut::records), larger) +
                pass_bytes_room(pace, LineCut::records);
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
  DumpFiles files;
  std::optional<Part> part = open_dump_inputs(files, run, settings, names);
  if (!part) return refuse_skip_from_end(run, settings);
  if (settings.from != InputFormat::binary)
    return dump_image(run, settings, names, files, pace);
  open_dump_output(files, run, names);
  DumpLines d = dump_lines_for(settings, *part);
  // One room for the run, taken once: within what the program reserves at
  // its start for the pace of a record a read; a larger one, for
  // --buffered, is not filled first (take_room).
  std::unique_ptr<char[]> larger;
  char *room = take_room(run, pass_room(pace, d.cut), larger);
  auto *piece = reinterpret_cast<unsigned char *>(room);
  unsigned char *old_piece = piece + kHeldRoom + pace.piece;
  char *lines = room + pass_bytes_room(pace, d.cut);
  std::size_t held = 0;         // bytes of a line that the last read cut
  std::size_t old_held = 0;     // the old file's bytes at their offsets
  std::uint64_t old_length = 0; // the old file's bytes read
  for (;;) {
    std::size_t got;
    {
      // Every line converted is written: a signal now loses none.
      InputWait wait(line_open_on_terminal(run.console));
      got = read_bytes(files.input, piece + held, pace.piece, pace.whole_pieces,
                       at::read_record);
      // The old file's bytes at the same offsets, as many as it has.
      if (d.cut == LineCut::changes && !files.old.ended) {
        std::size_t old_got = read_bytes(files.old, old_piece + old_held, got,
                                         true, at::read_old);
        old_held += old_got;
        old_length += old_got;
      }
    }
    if (got == 0) break;
    held += got;
    PieceLines made = put_piece_lines(d, piece, held,
                                      {old_piece, old_held, old_length}, lines);
    write_lines(files.output, {lines, made.length}, d.shape.line_end, pace);
    held -= made.bytes;
    std::memmove(piece, piece + made.bytes, held);
    if (old_held > made.bytes) {
      old_held -= made.bytes;
      std::memmove(old_piece, old_piece + made.bytes, old_held);
    } else {
      old_held = 0;
    }
  }
  if (d.cut == LineCut::changes) {
    // Where the old file ends, past the input's end.
    InputWait wait(line_open_on_terminal(run.console));
    old_length +=
        read_to_end(files.old, old_piece + kHeldRoom, pace.piece, at::read_old);
  }
  // The last line, filled with zero bytes unless --exact, and the end label.
  std::memset(piece + held, 0, kRecordLength);
  std::size_t length =
      put_last_lines(d, piece, held, {old_piece, old_held, old_length}, lines);
  write_lines(files.output, {lines, length}, d.shape.line_end, pace);
  close_file(files.input.file, at::close_input);
  if (d.cut == LineCut::changes) close_file(files.old.file, at::close_old);
  finish_output(files.output, {.close = at::close_output,
                               .sync = at::sync_output,
                               .rename = at::replace_output});
  return kExitSuccess;
}
