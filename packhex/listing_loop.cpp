// The listing loop. The block test runs only at line ends, so a block holds
// whole lines, and an error or a break leaves whole blocks in the file.
#include "listing_loop.h"

#include "exit_status.h"
#include "listing_line.h"
#include "pack_positions.h"

#include <cstdint>
#include <new>

namespace {

// The pending bytes never pass a block and one line of 128 tokens, unless
// a line is longer than that.
constexpr std::size_t kPendingReserve = kBlockBytes + 128;

// One write of the pending bytes (none when there are none), then the mark.
void write_block(Run &run, std::string &pending) {
  if (!pending.empty())
    write_text(run.output, pending, pack_position::write_block);
  print_item(run.console, "T");
  pending.clear();
}

bool take_bytes_of_line(Run &run, std::string &pending) {
  try {
    return take_line_bytes(run.scanner, run.line, pending);
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, pack_position::convert_line);
  }
}

void print_invalid_input(Console &c, std::uint64_t line_number) {
  print_item(c, "Неверный ввод в строке -");
  print_number(c, static_cast<long long>(line_number));
  end_line(c);
}

} // namespace

int pack_listing(Run &run, const FileNames &names) {
  namespace at = pack_position;
  std::string pending;
  pending.reserve(kPendingReserve);
  open_for_line_reading(run.input, names.input, at::open_input);
  open_for_writing(run.output, names.output, run.input, at::open_output);
  int status = kExitSuccess;
  bool last = end_of_input(run.input, at::end_test);
  if (last) write_block(run, pending); // an empty listing: one empty block
  for (std::uint64_t line_number = 1; !last; ++line_number) {
    read_line(run.input, run.line, at::read_line);
    last = end_of_input(run.input, at::end_test);
    if (!take_bytes_of_line(run, pending)) {
      // The pending bytes are not written.
      print_invalid_input(run.console, line_number);
      status = kExitInvalidInput;
      break;
    }
    if (last || pending.size() >= kBlockBytes) write_block(run, pending);
  }
  close_file(run.input, at::close_input);
  close_file(run.output, at::close_output);
  return status;
}
