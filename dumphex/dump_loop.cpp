// The dump loop: a piece read (and, for --diff, the old file's bytes at the
// same offsets), the lines that lie whole in it made by put_piece_lines and
// written, the bytes after them kept for the next piece; at the end the
// last lines.
#include "dump_loop.h"

#include "break_key.h"
#include "diagnostic.h"
#include "dump_positions.h"
#include "exit_status.h"
#include "output_file.h"

#include <cstring>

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
// --length, opens the old file of --diff, then the output. A FIFO's open
// and the skip of a stream may wait; nothing is written. None where a skip
// from the end finds no end: the output is not opened then.
std::optional<Part> open_dump_files(DumpFiles &f, Run &run,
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
  if (settings.addresses) size = bytes_to_read(f.input, at::find_input_place);
  if (settings.diff) {
    open_for_record_reading(f.old, names.other_input, at::open_old);
    refuse_input_of_streams(f.old.file, run.streams, run.quiet,
                            at::old_streams);
  }
  open_for_writing(
      f.output, names.output, f.input.file, run.streams,
      {.screen_is_free = run.quiet,
       .open = at::open_output,
       .terminal = at::output_terminal,
       .replace = {at::look_at_output, at::create_new_output,
                   at::keep_owner_and_mode, at::close_first_output},
       .other_input = settings.diff ? &f.old.file : nullptr});
  return Part{offset, size};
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

} // namespace

int dump_listing(Run &run, const DumpSettings &settings,
                 const FileNames &names) {
  const DumpPace pace = settings.buffered ? kBufferedDump : kRecordDump;
  DumpFiles files;
  std::optional<Part> part = open_dump_files(files, run, settings, names);
  if (!part) return refuse_skip_from_end(run, settings);
  DumpLines d = dump_lines_for(settings, *part);
  // One room for the run, taken once: within what the program reserves at
  // its start for the pace of a record a read.
  run.line.resize(pass_room(pace, d.cut));
  auto *piece = reinterpret_cast<unsigned char *>(run.line.data());
  unsigned char *old_piece = piece + kHeldRoom + pace.piece;
  char *lines = run.line.data() + pass_bytes_room(pace, d.cut);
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
