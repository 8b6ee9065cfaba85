// The dump loop: a piece read, the lines of its whole records made by
// put_dump_lines and written, the bytes of a record that the read cut kept
// for the next piece; at the end the last short line and the end label.
#include "dump_loop.h"

#include "break_key.h"
#include "dump_positions.h"
#include "exit_status.h"
#include "output_file.h"

#include <cstring>
#include <memory>

namespace {

namespace at = dump_position;

// Opens the input, passes what --skip asks for and bounds the part by
// --length, then opens the output. A FIFO's open and the skip of a stream
// may wait; nothing is written.
void open_dump_files(RecordInput &input, OutputFile &output, const Run &run,
                     const DumpSettings &settings, const FileNames &names) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_record_reading(input, names.input, at::open_input);
  refuse_input_of_streams(input.file, run.quiet, at::input_streams);
  skip_input(input, settings.skip,
             {at::find_input_place, at::seek_input, at::seek_input_end,
              at::skip_stream});
  input.left = settings.length.value_or(input.left);
  open_for_writing(output, names.output, input.file,
                   {.screen_is_free = run.quiet,
                    .open = at::open_output,
                    .terminal = at::output_terminal});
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
  RecordInput input;
  OutputFile output;
  open_dump_files(input, output, run, settings, names);
  const LineShape shape{settings.addresses, settings.ascii,
                        settings.lf ? "\n" : "\r\n"};
  // One room for the run, taken once: within what the program reserves at
  // its start for the pace of a record a read; a larger one, for
  // --buffered, is not filled first, as each of its characters is written
  // before it is read (filling it was a twentieth of a run of 512 KiB).
  std::unique_ptr<char[]> larger;
  char *room;
  if (pass_room(pace) <= run.line.capacity()) {
    run.line.resize(pass_room(pace));
    room = run.line.data();
  } else {
    larger = std::make_unique_for_overwrite<char[]>(pass_room(pace));
    room = larger.get();
  }
  auto *piece = reinterpret_cast<unsigned char *>(room);
  char *lines = room + kRecordLength + pace.piece;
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
  close_file(output.file, at::close_output);
  return kExitSuccess;
}
