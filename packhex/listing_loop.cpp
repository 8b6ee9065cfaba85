// The listing loop. The block test runs only at line ends, so a block holds
// whole lines, and an error or a break leaves whole blocks in the file.
#include "listing_loop.h"

#include "address_label.h"
#include "break_key.h"
#include "chunk_lines.h"
#include "column_line.h"
#include "diagnostic.h"
#include "exit_status.h"
#include "line_input.h"
#include "listing_line.h"
#include "output_file.h"
#include "pack_positions.h"

#include <cstdint>
#include <new>

namespace {

namespace at = pack_position;

// The pending bytes never pass a block and one line of 128 tokens, unless
// a line is longer than that.
constexpr std::size_t kPendingReserve = kBlockBytes + 128;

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
                                  Files &files,
                                  std::size_t chunk_size = kReadChunkSize) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_line_reading(files.input, names.input, at::open_input, chunk_size);
  refuse_input_of_streams(files.input.file, run.quiet, at::input_streams);
  skip_byte_order_mark(files.input, at::open_input);
  // Its bytes would drive a terminal: none of the caller's takes them.
  open_for_writing(
      files.output, names.output, files.input.file,
      {.screen_is_free = run.quiet,
       .no_terminal = true,
       .open = at::open_output,
       .terminal = at::output_terminal,
       .replace = {at::look_at_output, at::create_new_output,
                   at::keep_owner_and_mode, at::close_first_output}});
  return end_of_input(files.input, at::end_test);
}

// Reads the next line; true when it is the last one. Only a line that the
// chunk does not hold may keep the program waiting for input.
bool read_next_line(Run &run, LineInput &input, std::string_view &line) {
  if (take_line_in_chunk(input, line)) [[likely]]
    return end_of_input_in_chunk(input, at::end_test);
  InputWait wait(line_open_on_terminal(run.console));
  line = read_line(input, run.line, at::read_line);
  return end_of_input(input, at::end_test);
}

// One write of the pending bytes (none when there are none), then the mark.
void write_block(Run &run, OutputFile &output, PendingBytes &pending) {
  if (pending.size > 0)
    write_text(output, pending_view(pending), at::write_block);
  print_item(run.console, "T");
  pending.size = 0;
}

// The same for --buffered. A regular file's read never waits: the line is
// read at once, and a break waits for the next block. On any other input,
// before a read that may wait, the whole lines pending go out as a block
// (the address moving past them), so that a break then loses nothing.
bool read_next_line_buffered(Run &run, Files &files, PendingBytes &pending,
                             std::uint64_t &address, bool may_wait,
                             std::string_view &line) {
  LineInput &input = files.input;
  if (take_line_in_chunk(input, line))
    return end_of_input_in_chunk(input, at::end_test);
  if (!may_wait) {
    line = read_line(input, run.line, at::read_line);
    return end_of_input(input, at::end_test);
  }
  if (pending.size > 0) {
    address += pending.size;
    write_block(run, files.output, pending);
  }
  InputWait wait(line_open_on_terminal(run.console));
  line = read_line(input, run.line, at::read_line);
  return end_of_input(input, at::end_test);
}

LineFault take_bytes_by_rule(std::string_view line, PendingBytes &pending,
                             const OpenFile &input) {
  try {
    return take_line_bytes(line, pending);
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, at::convert_line, input.name,
                kOutOfMemory);
  }
}

// A byte a line and an empty line take no call: the rule's call, with the
// registers it saves, would cost more than the line.
inline LineFault take_bytes_of_line(std::string_view line,
                                    PendingBytes &pending,
                                    const OpenFile &input) {
  if (line.empty()) return {};
  if (int value = column_line_value(line); value >= 0) [[likely]] {
    *room_for(pending, 1) = static_cast<char>(value);
    ++pending.size;
    return {};
  }
  return take_bytes_by_rule(line, pending, input);
}

// The line's bytes after the pending ones, or its fault; with
// --check-addresses an address label that does not give the line's address
// (`address` is that of the first pending byte) comes first.
inline LineFault take_line(std::string_view line, PendingBytes &pending,
                           std::uint64_t address, bool check_addresses,
                           const OpenFile &input) {
  if (check_addresses)
    if (LineFault fault = check_address_label(line, address + pending.size))
      return fault;
  return take_bytes_of_line(line, pending, input);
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
  print_item(c, "Неверный ввод в строке -");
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

} // namespace

int pack_listing(Run &run, const PackSettings &settings,
                 const FileNames &names) {
  Files files;
  PendingBytes pending;
  grow_pending(pending, kPendingReserve);
  int status = kExitSuccess;
  // The address of the first pending byte, modulo 2^64.
  std::uint64_t address = settings.origin.value_or(0);
  const bool check_addresses = settings.check_addresses;
  bool last = open_files(run, names, files);
  if (last) write_block(run, files.output, pending); // an empty listing
  bool column = false; // the line before was a byte a line
  for (std::uint64_t line_number = 0; !last;) {
    if (column) {
      line_number += take_column_lines(files.input, pending, kBlockBytes);
      if (pending.size >= kBlockBytes) {
        address += pending.size;
        write_block(run, files.output, pending);
        continue;
      }
    }
    ++line_number;
    std::string_view line;
    last = read_next_line(run, files.input, line);
    column = line.size() == 2;
    LineFault fault =
        take_line(line, pending, address, check_addresses, files.input.file);
    if (fault) [[unlikely]] {
      // The pending bytes are not written.
      report_fault(run, names.input, line_number, line, fault,
                   address + pending.size);
      status = kExitInvalidInput;
      break;
    }
    if (last || pending.size >= kBlockBytes) {
      address += pending.size;
      write_block(run, files.output, pending);
    }
  }
  close_file(files.input.file, at::close_input);
  finish_output(files.output, status == kExitSuccess,
                {at::close_output, at::sync_output, at::replace_output,
                 at::remove_new_output});
  return status;
}

int pack_buffered(Run &run, const PackSettings &settings,
                  const FileNames &names) {
  Files files;
  PendingBytes pending;
  grow_pending(pending, kBufferedBlockBytes + kPendingReserve);
  int status = kExitSuccess;
  std::uint64_t address = settings.origin.value_or(0);
  const bool check_addresses = settings.check_addresses;
  bool last = open_files(run, names, files, kBufferedChunkSize);
  // A regular file's reads never wait: its blocks are all full ones.
  const bool may_wait =
      !S_ISREG(stat_of(files.input.file, at::open_input).st_mode);
  if (last) write_block(run, files.output, pending);
  ChunkGuess guess;
  std::uint64_t line_number = 0;
  while (!last) {
    try {
      line_number += take_chunk_lines(files.input, pending, kBufferedBlockBytes,
                                      guess, {check_addresses, address});
    } catch (const std::bad_alloc &) {
      raise_error(ErrorCode::no_memory, at::convert_line, files.input.file.name,
                  kOutOfMemory);
    }
    if (pending.size >= kBufferedBlockBytes) {
      address += pending.size;
      write_block(run, files.output, pending);
      continue;
    }
    // A line that the chunk does not hold whole, the last one, or one with
    // a fault: the line-by-line way.
    ++line_number;
    std::string_view line;
    last =
        read_next_line_buffered(run, files, pending, address, may_wait, line);
    LineFault fault =
        take_line(line, pending, address, check_addresses, files.input.file);
    if (fault) [[unlikely]] {
      report_fault(run, names.input, line_number, line, fault,
                   address + pending.size);
      status = kExitInvalidInput;
      break;
    }
    if (last || pending.size >= kBufferedBlockBytes) {
      address += pending.size;
      write_block(run, files.output, pending);
    }
  }
  close_file(files.input.file, at::close_input);
  finish_output(files.output, status == kExitSuccess,
                {at::close_output, at::sync_output, at::replace_output,
                 at::remove_new_output});
  return status;
}
