// The listing loop. The block test runs only at line ends, so a block holds
// whole lines, and an error or a break leaves whole blocks in the file.
#include "listing_loop.h"

#include "break_key.h"
#include "diagnostic.h"
#include "exit_status.h"
#include "listing_line.h"
#include "pack_positions.h"

#include <cstdint>
#include <new>

namespace {

namespace at = pack_position;

// The pending bytes never pass a block and one line of 128 tokens, unless
// a line is longer than that.
constexpr std::size_t kPendingReserve = kBlockBytes + 128;

// Opens both files; true when the listing has no line at all. The listing
// may keep the program waiting: a FIFO for its writer, a terminal for a line.
bool open_files(Run &run, const FileNames &names) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_line_reading(run.input, names.input, at::open_input);
  skip_byte_order_mark(run.input, at::open_input);
  open_for_writing(run.output, names.output, run.input, at::open_output);
  return end_of_input(run.input, at::end_test);
}

// Reads the next line; true when it is the last one.
bool read_next_line(Run &run, std::string_view &line) {
  InputWait wait(line_open_on_terminal(run.console));
  line = read_line(run.input, run.line, at::read_line);
  return end_of_input(run.input, at::end_test);
}

bool take_bytes_of_line(Run &run, std::string_view line, std::string &pending) {
  try {
    return take_line_bytes(run.scanner, line, pending);
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, at::convert_line, &run.input.name,
                kOutOfMemory);
  }
}

// One write of the pending bytes (none when there are none), then the mark.
void write_block(Run &run, std::string &pending) {
  if (!pending.empty()) write_text(run.output, pending, at::write_block);
  print_item(run.console, "T");
  pending.clear();
}

// The message on the screen, and the "file:line:" form on standard error
// that editors and build tools jump to.
void report_invalid_token(Run &run, std::uint64_t line_number) {
  print_item(run.console, "Неверный ввод в строке -");
  print_number(run.console, static_cast<long long>(line_number));
  end_line(run.console);
  std::string_view token = run.scanner.token;
  print_diagnostic(run.console, run.program,
                   diagnostic_name(run.console, run.input.name) + ":" +
                       std::to_string(line_number) + ": invalid token \"" +
                       shown_token(token) +
                       "\": " + token_fault(token_value(token)));
}

} // namespace

int pack_listing(Run &run, const FileNames &names) {
  std::string pending;
  pending.reserve(kPendingReserve);
  int status = kExitSuccess;
  bool last = open_files(run, names);
  if (last) write_block(run, pending); // an empty listing: one empty block
  for (std::uint64_t line_number = 1; !last; ++line_number) {
    std::string_view line;
    last = read_next_line(run, line);
    if (!take_bytes_of_line(run, line, pending)) {
      // The pending bytes are not written.
      report_invalid_token(run, line_number);
      status = kExitInvalidInput;
      break;
    }
    if (last || pending.size() >= kBlockBytes) write_block(run, pending);
  }
  close_file(run.input, at::close_input);
  close_file(run.output, at::close_output);
  return status;
}
