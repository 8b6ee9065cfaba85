// The listing loop: whole lines of the chunk taken a run at a time, every
// other line read alone, and both through take_lines. The block test runs
// only at line ends, so a block holds whole lines, and an error or a break
// leaves whole blocks in the file.
#include "listing_loop.h"

#include "address_label.h"
#include "break_key.h"
#include "diagnostic.h"
#include "exit_status.h"
#include "output_file.h"
#include "pack_positions.h"
#include "take_lines.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

namespace at = pack_position;

// Besides a block, the pending bytes hold at most a line of 128 tokens,
// unless a line is longer than that.
constexpr std::size_t kLineReserve = 128;

struct Files {
  LineInput input;
  OutputFile output;
};

// Opens both files; true when the listing has no line at all. The listing
// may keep the program waiting: a FIFO for its writer, a terminal for a line.
// Not inlined: the checks of the opening, taken into the loop's function,
// change how its code is laid out, and a listing of one token a line took
// 6% longer.
[[gnu::noinline]] bool open_files(Run &run, const FileNames &names,
                                  Files &files, std::size_t chunk_size) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_line_reading(files.input, names.input, at::open_input, chunk_size);
  refuse_input_of_streams(files.input.file, run.quiet, at::input_streams);
  skip_byte_order_mark(files.input, at::open_input);
  // Its bytes would drive a terminal: none of the caller's takes them.
  open_for_writing(files.output, names.output, files.input.file,
                   {.screen_is_free = run.quiet,
                    .no_terminal = true,
                    .open = at::open_output,
                    .terminal = at::output_terminal});
  return end_of_input(files.input, at::end_test);
}

// The pass's state besides the files: the bytes of the next block and the
// address of the first of them (modulo 2^64), and the lines counted.
struct Pass {
  PendingBytes pending;
  std::uint64_t address = 0;
  std::uint64_t line_number = 0; // of the last line taken
};

// One write of the pending bytes (none when there are none), then the mark.
void write_block(Run &run, OutputFile &output, Pass &pass) {
  if (pass.pending.size > 0)
    write_text(output, pending_view(pass.pending), at::write_block);
  print_item(run.console, "T");
  pass.address += pass.pending.size;
  pass.pending.size = 0;
}

LinesTaken take(const Lines &lines, Pass &pass, std::size_t block,
                bool check_addresses, const OpenFile &input) {
  try {
    return take_lines(lines, pass.pending, block,
                      {check_addresses, pass.address});
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, at::convert_line, input.name,
                kOutOfMemory);
  }
}

// The whole lines of the chunk from its position, and the position moved
// past those taken.
LinesTaken take_chunk_lines(LineInput &f, Pass &pass, std::size_t block,
                            bool check_addresses) {
  const Lines lines{
      {reinterpret_cast<const char *>(f.chunk.data()) + f.chunk_position,
       chunk_text_end(f) - f.chunk_position},
      false};
  LinesTaken t = take(lines, pass, block, check_addresses, f.file);
  f.chunk_position += t.characters;
  return t;
}

// The message on the screen, and on standard error the form that editors
// and build tools jump to: "FILE:LINE:COLUMN: error: ...". `address` is
// where the line starts, for a label that names another address. At most
// once a run: kept out of the loop's hot code.
[[gnu::cold]] void report_fault(Run &run, std::string_view file,
                                std::uint64_t line_number,
                                std::string_view line, const LineFault &fault,
                                std::uint64_t address) {
  Console &c = run.console;
  print_item(c, screen_texts(run.language).invalid_input);
  print_number(c, static_cast<long long>(line_number));
  end_line(c);
  NumberBuffer line_digits, column_digits;
  TokenBuffer token;
  std::string_view file_name = diagnostic_name(c, file, run.name_buffer);
  std::string_view line_text = decimal_digits(line_number, line_digits);
  std::string_view column = decimal_digits(fault.column, column_digits);
  std::string_view shown = shown_token(fault_token(fault, line), token);
  if (fault.kind == Fault::address_mismatch) {
    AddressBuffer digits;
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: address label \"", shown,
                         "\" but the line starts at ",
                         address_digits(address, digits)});
  } else if (fault.kind == Fault::label_with_text) {
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: address label \"", shown,
                         "\" has text joined to it"});
  } else {
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: invalid token \"", shown,
                         "\": ", fault_reason(fault.kind)});
  }
}

// After the invalid-input message the run's status stays that of invalid
// input: a close that fails then adds its line on standard error, and no
// report.
[[gnu::cold]] void close_after_fault(Run &run, Files &files) {
  for (OpenFile *f : {&files.input.file, &files.output.file})
    if (int err = close_with_errno(*f))
      print_diagnostic(run.console,
                       {run.program, ": ",
                        diagnostic_name(run.console, f->name, run.name_buffer),
                        ": ", std::strerror(err)});
}

} // namespace

int pack_listing(Run &run, const PackSettings &settings,
                 const FileNames &names) {
  const PackPace pace = settings.buffered ? kBufferedPack : kRecordPack;
  const bool check = settings.check_addresses;
  Files files;
  Pass pass;
  grow_pending(pass.pending, pace.block + kLineReserve);
  pass.address = settings.origin.value_or(0);
  bool last = open_files(run, names, files, pace.chunk);
  LineInput &input = files.input;
  // A regular file's reads never wait: its blocks are all full ones.
  const bool write_before_wait =
      pace.write_before_wait &&
      !S_ISREG(stat_of(input.file, at::open_input).st_mode);
  if (last) write_block(run, files.output, pass); // an empty listing
  int status = kExitSuccess;
  // The end-of-input test, and the last block where the input ends there.
  // Whatever is converted goes out before the test waits; that block is
  // the last one where the input ends then.
  auto at_end = [&] {
    bool written = write_before_wait && pass.pending.size > 0 &&
                   end_test_needs_read(input);
    if (written) write_block(run, files.output, pass);
    InputWait wait(line_open_on_terminal(run.console));
    bool end = end_of_input(input, at::end_test);
    if (end && !written) write_block(run, files.output, pass);
    return end;
  };
  while (!last) {
    LinesTaken t = take_chunk_lines(input, pass, pace.block, check);
    pass.line_number += t.lines;
    if (t.fault) [[unlikely]] {
      // The pending bytes are not written.
      report_fault(run, names.input, pass.line_number + 1, t.fault_line,
                   t.fault, pass.address + pass.pending.size);
      status = kExitInvalidInput;
      break;
    }
    // The end test before the block test, as at every line end: the block
    // of the last line is the last one.
    if ((last = at_end())) break;
    if (pass.pending.size >= pace.block) {
      write_block(run, files.output, pass);
      continue;
    }
    // The run stopped before a line that the chunk does not hold whole:
    // that line is read alone, and whatever is converted goes out before a
    // read that may wait.
    ++pass.line_number;
    if (write_before_wait && pass.pending.size > 0 && line_needs_read(input))
      write_block(run, files.output, pass);
    std::string_view line;
    {
      InputWait wait(line_open_on_terminal(run.console));
      line = read_line(input, run.line, at::read_line);
    }
    t = take({line, true}, pass, pace.block, check, input.file);
    if (t.fault) [[unlikely]] {
      report_fault(run, names.input, pass.line_number, line, t.fault,
                   pass.address + pass.pending.size);
      status = kExitInvalidInput;
      break;
    }
    if (!(last = at_end()) && pass.pending.size >= pace.block)
      write_block(run, files.output, pass);
  }
  if (status == kExitInvalidInput) {
    close_after_fault(run, files);
  } else {
    close_file(input.file, at::close_input);
    close_file(files.output.file, at::close_output);
  }
  return status;
}
