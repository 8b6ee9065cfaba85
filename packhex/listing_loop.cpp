// The listing loop: whole lines of the chunk taken a run at a time, every
// other line read alone, and both through take_lines. The block test runs
// only at line ends, so a block holds whole lines, and an error or a break
// leaves whole blocks in the file.
#include "listing_loop.h"

#include "address_label.h"
#include "break_key.h"
#include "diagnostic.h"
#include "exit_status.h"
#include "image_notes.h"
#include "output_file.h"
#include "pack_positions.h"
#include "placed_bytes.h"
#include "take_lines.h"

#include <algorithm>
#include <array>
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
  PlacedBytes output;
};

// Opens the listing, then the output (or the target of --patch); true when
// the listing has no line at all. The listing may keep the program waiting:
// a FIFO for its writer, a terminal for a line. Not inlined: the checks of
// the opening, taken into the loop's function, change how its code is laid
// out, and a listing of one token a line took 6% longer.
[[gnu::noinline]] bool open_files(Run &run, const FileNames &names,
                                  const PackSettings &settings, Files &files,
                                  std::size_t chunk_size) {
  InputWait wait(line_open_on_terminal(run.console));
  open_for_line_reading(files.input, names.input, at::open_input, chunk_size);
  refuse_input_of_streams(files.input.file, run.streams, run.quiet,
                          at::input_streams);
  skip_byte_order_mark(files.input, at::open_input);
  if (settings.patch) {
    open_patch_target(files.output, names.output, files.input.file, run.streams,
                      run.quiet, at::open_target);
    files.output.origin = settings.origin.value_or(0);
  } else {
    // Its bytes would drive a terminal: none of the caller's takes them.
    open_for_writing(
        files.output.file, names.output, files.input.file, run.streams,
        {.screen_is_free = run.quiet,
         .no_terminal = true,
         .open = at::open_output,
         .terminal = at::output_terminal,
         .replace = {at::look_at_output, at::create_new_output,
                     at::keep_owner_and_mode, at::close_first_output}});
    ImageRecords &r = files.output.records;
    r.format = settings.to;
    r.record_size = settings.record_size;
    r.line_end = settings.lf ? "\n" : "\r\n";
  }
  return end_of_input(files.input, at::end_test);
}

// The pass's state besides the files: the bytes of the next block and the
// address of the first of them (modulo 2^64), the lines counted, and the
// regions the labels make.
struct Pass {
  PendingBytes pending;
  std::uint64_t address = 0;
  std::uint64_t line_number = 0; // of the last line taken
  Regions regions;
  Dialect dialect = Dialect::hexpair;
  bool marks = true;  // a mark a block; with --patch, a region written
  bool notes = false; // --to: the ";@" lines are read
  // --to: the first address past the image's, which no byte reaches.
  std::optional<std::uint64_t> limit;
};

// Whether a pending byte lies past the image's addresses.
bool past_limit(const Pass &pass) {
  return pass.limit && pass.pending.size > 0 &&
         (pass.address >= *pass.limit ||
          pass.pending.size > *pass.limit - pass.address);
}

// The most bytes pending at which a run of lines stops: a block's, or near
// the image's end one past the room left, so that a line that passes it
// is the last one taken.
std::size_t run_block(const Pass &pass, std::size_t block) {
  if (!pass.limit) return block;
  const std::uint64_t used = pass.address + pass.pending.size;
  const std::uint64_t room = pass.address < *pass.limit && used <= *pass.limit
                                 ? *pass.limit - used
                                 : 0;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(block, pass.pending.size + room + 1));
}

// The pending bytes go out as a block (none when there are none), then its
// mark; with --patch, and as S-records, they are held.
void write_block(Run &run, PlacedBytes &output, Pass &pass) {
  try {
    place_block(output, pass.address, pending_view(pass.pending),
                output.patch || output.records.format == ImageFormat::srec
                    ? at::hold_region
                    : at::write_block);
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory,
                output.records.format == ImageFormat::ihex ? at::make_records
                                                           : at::hold_region,
                output.file.file.name, kOutOfMemory);
  }
  if (pass.marks) print_item(run.console, "T");
  pass.address += pass.pending.size;
  pass.pending.size = 0;
}

LinesTaken take(const Lines &lines, Pass &pass, std::size_t block,
                const OpenFile &input) {
  try {
    return take_lines(lines, pass.pending, block,
                      {&pass.regions, pass.address, pass.dialect, pass.notes});
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, at::convert_line, input.name,
                kOutOfMemory);
  }
}

// The whole lines of the chunk from its position, and the position moved
// past those taken.
LinesTaken take_chunk_lines(LineInput &f, Pass &pass, std::size_t block) {
  const Lines lines{
      {reinterpret_cast<const char *>(f.chunk.data()) + f.chunk_position,
       chunk_text_end(f) - f.chunk_position},
      false};
  LinesTaken t = take(lines, pass, run_block(pass, block), f.file);
  f.chunk_position += t.characters;
  return t;
}

// The address in as many hex digits as `like` has, at least, and in its
// case: how an offset of another tool's listing is written.
std::string_view digits_as(std::uint64_t address, std::string_view like,
                           AddressBuffer &room) {
  std::string_view digits = address_digits(address, room);
  std::size_t zeros =
      like.size() > digits.size() ? like.size() - digits.size() : 0;
  char *start = room.data() + (room.size() - digits.size());
  // Lower case, as both tools write them by default, unless the offset
  // shows upper-case letters (xxd -u).
  const bool lower = like.find_first_of("ABCDEF") == std::string_view::npos;
  for (char *c = start; c != room.data() + room.size(); ++c)
    if (lower && *c >= 'A' && *c <= 'F') *c = static_cast<char>(*c - 'A' + 'a');
  while (zeros-- > 0 && start != room.data())
    *--start = '0';
  return {start, static_cast<std::size_t>(room.data() + room.size() - start)};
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
  AddressBuffer digits, gap_digits;
  std::string_view file_name = diagnostic_name(c, file, run.name_buffer);
  std::string_view line_text = decimal_digits(line_number, line_digits);
  std::string_view column = decimal_digits(fault.column, column_digits);
  std::string_view shown = shown_token(fault_token(fault, line), token);
  std::string_view at_address = address_digits(address, digits);
  const std::initializer_list<std::string_view> where = {
      file_name, ":", line_text, ":", column, ": error: "};
  auto label_says = [&](std::initializer_list<std::string_view> words) {
    std::array<std::string_view, kMostDiagnosticPieces> pieces;
    auto end = std::copy(where.begin(), where.end(), pieces.begin());
    *end++ = "address label \"";
    *end++ = shown;
    *end++ = "\"";
    end = std::copy(words.begin(), words.end(), end);
    print_diagnostic(c, std::span(pieces.data(), end));
  };
  switch (fault.kind) {
  case Fault::address_mismatch:
    label_says({" but the line starts at ", at_address});
    break;
  case Fault::label_with_text:
    label_says({" has text joined to it"});
    break;
  case Fault::address_goes_back:
    label_says({" goes back before ", at_address});
    break;
  case Fault::gap_without_fill: {
    std::uint64_t to = label_address(fault_token(fault, line)).value_or(0);
    label_says({" leaves a gap of ", address_digits(to - address, gap_digits),
                " bytes after ", at_address, "; give --fill to fill it"});
    break;
  }
  case Fault::past_target_end:
    label_says({" starts past the end of the target at ", at_address});
    break;
  case Fault::past_address_limit:
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: a byte past FFFFFFFF, the last address "
                         "of an image"});
    break;
  case Fault::bad_start:
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: invalid start \"", shown,
                         "\": hex digits up to FFFFFFFF, or SSSS:OOOO"});
    break;
  case Fault::bad_header:
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: invalid header \"", shown,
                         "\": printable text in double quotes, without \" "
                         "and \\, or hex bytes"});
    break;
  case Fault::second_note:
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: a second \"", shown, "\" line"});
    break;
  case Fault::header_too_long:
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: a header of more bytes than the 252 an "
                         "S0 record holds"});
    break;
  case Fault::offset_mismatch: {
    std::string_view offset = fault_token(fault, line);
    if (offset.ends_with(':')) offset.remove_suffix(1);
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: offset ", offset, " but the line starts at ",
                         digits_as(address, offset, gap_digits)});
    break;
  }
  case Fault::utf16_text:
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: the listing is UTF-16 text; save it as "
                         "UTF-8 or ASCII"});
    break;
  default:
    print_diagnostic(c, {file_name, ":", line_text, ":", column,
                         ": error: invalid token \"", shown,
                         "\": ", fault_reason(fault.kind)});
  }
}

// Without the check of addresses, a higher address label after an end label
// is a gap that the listing closes up: told once, on standard error, where
// it happens; the bytes and the status stay as they were.
[[gnu::cold]] void tell_closed_gap(Run &run, std::string_view file,
                                   std::uint64_t line_number,
                                   std::string_view line,
                                   const LabelVerdict &v) {
  Console &c = run.console;
  NumberBuffer line_digits, column_digits;
  TokenBuffer token;
  AddressBuffer gap, from;
  print_diagnostic(c,
                   {diagnostic_name(c, file, run.name_buffer), ":",
                    decimal_digits(line_number, line_digits), ":",
                    decimal_digits(v.token.column, column_digits),
                    ": warning: address label \"",
                    shown_token(fault_token(v.token, line), token),
                    "\" leaves a gap of ", address_digits(v.to - v.from, gap),
                    " bytes after ", address_digits(v.from, from),
                    ", closed up here; give --fill to fill it"});
}

// After the invalid-input message the run's status stays that of invalid
// input: the new file of a replaced output is removed, the output keeping
// what it held, and a close or a removal that fails adds its line on
// standard error, with no report.
[[gnu::cold]] void close_after_fault(Run &run, Files &files) {
  auto tell = [&run](const OpenFile &f, int err) {
    if (err != 0)
      print_diagnostic(run.console,
                       {run.program, ": ",
                        diagnostic_name(run.console, f.name, run.name_buffer),
                        ": ", std::strerror(err)});
  };
  tell(files.input.file, close_with_errno(files.input.file));
  tell(files.output.file.file, abandon_output(files.output.file));
}

} // namespace

int pack_listing(Run &run, const PackSettings &settings,
                 const FileNames &names) {
  const PackPace pace = settings.buffered ? kBufferedPack : kRecordPack;
  Files files;
  Pass pass;
  grow_pending(pass.pending, pace.block + kLineReserve);
  // With --patch the origin is 0 unless given: addresses are offsets.
  const std::optional<std::uint64_t> origin =
      settings.patch ? settings.origin.value_or(0) : settings.origin;
  pass.address = origin.value_or(0);
  const bool image = settings.to != ImageFormat::binary;
  // An image's gaps are simply not written.
  pass.regions = regions_for(
      settings.check_addresses,
      settings.fill.has_value() || settings.patch || image, origin.has_value());
  pass.marks = !settings.patch;
  pass.notes = image;
  if (image) pass.limit = kImageAddressEnd;
  pass.dialect = settings.dialect;
  bool last = open_files(run, names, settings, files, pace.chunk);
  LineInput &input = files.input;
  PlacedBytes &output = files.output;
  // A regular file's reads never wait: its blocks are all full ones.
  const bool write_before_wait =
      pace.write_before_wait && !S_ISREG(input.file.st.st_mode);
  int status = kExitSuccess;
  // A listing saved as UTF-16 is no listing of any form: its NULs would be
  // separators, and it would pack wrong.
  const std::size_t start = std::min(input.chunk_length, kReadChunkSize);
  if (!last &&
      is_utf16_text({reinterpret_cast<const char *>(input.chunk.data()) +
                         input.chunk_position,
                     start - std::min(start, input.chunk_position)})) {
    report_fault(run, names.input, 1, {}, {1, 0, Fault::utf16_text}, 0);
    close_after_fault(run, files);
    return kExitInvalidInput;
  }
  if (last) write_block(run, output, pass); // an empty listing
  // The end-of-input test, and the last block where the input ends there.
  // Whatever is converted goes out before the test waits; that block is
  // the last one where the input ends then.
  auto at_end = [&] {
    bool written = write_before_wait && pass.pending.size > 0 &&
                   end_test_needs_read(input);
    if (written) write_block(run, output, pass);
    InputWait wait(line_open_on_terminal(run.console));
    bool end = end_of_input(input, at::end_test);
    if (end && !written) write_block(run, output, pass);
    return end;
  };
  // What stopped a run of lines at the line of `number`: a fault, reported,
  // which ends the pass (false); or a label that moves the pass on (past a
  // gap, filled with --fill, or held apart with --patch; or to the origin
  // it gives) or tells a gap closed up, done here, after which the line is
  // taken again (true).
  auto settle = [&](const LinesTaken &t, std::uint64_t number) {
    LineFault fault = t.fault;
    const LabelVerdict &v = t.label;
    if (!fault && v.closed_gap) {
      tell_closed_gap(run, names.input, number, t.stopped_at, v);
      pass.regions.gap_told = true;
      return true;
    }
    if (!fault && v.gap && (v.repeat || settings.fill) && pass.limit &&
        v.to > *pass.limit)
      fault = {v.token.column, v.token.length, Fault::past_address_limit};
    if (!fault && v.gap && (v.repeat || settings.fill)) {
      // The gap's bytes are the listing's: the fill byte, or the bytes
      // that another tool's "*" line repeats, a block at a time.
      const std::string fill =
          v.repeat ? pass.regions.repeated
                   : std::string(1, static_cast<char>(*settings.fill));
      std::size_t phase = 0;
      for (std::uint64_t gap = v.to - v.from; gap > 0;) {
        std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(gap, pace.block - pass.pending.size));
        char *at = room_for(pass.pending, n);
        for (std::size_t i = 0; i < n; ++i, phase = (phase + 1) % fill.size())
          at[i] = fill[phase];
        pass.pending.size += n;
        gap -= n;
        if (pass.pending.size >= pace.block) write_block(run, output, pass);
      }
    } else if (!fault && v.moves) {
      // The bytes before the gap go out first: none before the origin.
      if (pass.pending.size > 0) write_block(run, output, pass);
      if (output.patch && !starts_in_target(output, v.to))
        fault = {v.token.column, v.token.length, Fault::past_target_end};
      else
        pass.address = v.to;
    }
    if (fault) {
      // The pending bytes are not written.
      report_fault(run, names.input, number, t.stopped_at, fault,
                   fault.kind == Fault::past_target_end
                       ? output.origin + output.extent
                       : pass.address + pass.pending.size);
      status = kExitInvalidInput;
      return false;
    }
    moved(pass.regions);
    return true;
  };
  // After lines taken up to the line of `number`: a byte past the image's
  // addresses (then on the last line taken) is invalid input there, and a
  // ";@" line that ended the run is read. False where the pass ends.
  auto settle_taken = [&](const LinesTaken &t, std::uint64_t number) {
    LineFault fault;
    if (past_limit(pass))
      fault = {1, 0, Fault::past_address_limit};
    else if (t.note.data())
      fault = read_image_note(t.note, output.records);
    if (!fault) return true;
    report_fault(run, names.input, number, t.note, fault, pass.address);
    status = kExitInvalidInput;
    return false;
  };
  while (!last) {
    LinesTaken t = take_chunk_lines(input, pass, pace.block);
    pass.line_number += t.lines;
    if (pass.notes && !settle_taken(t, pass.line_number)) break;
    if (t.note.data()) continue;
    if (!t.stopped_at.data()) {
    } else if (settle(t, pass.line_number + 1)) {
      continue;
    } else {
      break;
    }
    // The end test before the block test, as at every line end: the block
    // of the last line is the last one.
    if ((last = at_end())) break;
    if (pass.pending.size >= pace.block) {
      write_block(run, output, pass);
      continue;
    }
    // The run stopped before a line that the chunk does not hold whole:
    // that line is read alone, and whatever is converted goes out before a
    // read that may wait.
    ++pass.line_number;
    if (write_before_wait && pass.pending.size > 0 && line_needs_read(input))
      write_block(run, output, pass);
    std::string_view line;
    {
      InputWait wait(line_open_on_terminal(run.console));
      line = read_line(input, run.line, at::read_line);
    }
    do
      t = take({line, true}, pass, pace.block, input.file);
    while (t.stopped_at.data() && settle(t, pass.line_number));
    if (status == kExitInvalidInput) break;
    if (pass.notes && !settle_taken(t, pass.line_number)) break;
    if (!(last = at_end()) && pass.pending.size >= pace.block)
      write_block(run, output, pass);
  }
  if (status == kExitInvalidInput) {
    close_after_fault(run, files);
    return status;
  }
  close_file(input.file, at::close_input);
  if (output.patch) {
    // The whole listing is read and checked: its regions go into the
    // target, a mark for each. A signal meanwhile is taken after the last.
    std::size_t regions =
        write_regions(output, at::seek_region, at::write_region);
    for (std::size_t i = 0; i < regions; ++i)
      print_item(run.console, "T");
  }
  if (image) {
    try {
      finish_records(output, at::write_block);
    } catch (const std::bad_alloc &) {
      raise_error(ErrorCode::no_memory, at::make_records, output.file.file.name,
                  kOutOfMemory);
    }
  }
  finish_output(output.file, {.close = at::close_output,
                              .sync = at::sync_output,
                              .rename = at::replace_output});
  return status;
}
