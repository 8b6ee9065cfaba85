// The buffered dump: a piece of records read, its lines made by the fast
// kernels, and written in one call.
#include "buffered_dump.h"

#include "break_key.h"
#include "dump_positions.h"
#include "exit_status.h"
#include "hex_tokens.h"
#include "line_label.h"
#include "plain_lines.h"
#include "record_dump.h"
#include "retry.h"
#include "text_column.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

namespace at = dump_position;

constexpr std::string_view kColumnStart = "; |";
// "; |", the column and "|".
constexpr std::size_t kTextLength = kColumnStart.size() + kRecordLength + 1;

// The label's hex digits: four at least, as address_digits gives them.
std::size_t label_digits(std::uint64_t address) {
  auto bits = static_cast<std::size_t>(std::bit_width(address));
  return bits <= 16 ? 4 : (bits + 3) / 4;
}

// How many of `count` records from `address` on have labels of as many
// digits as the first: a label grows once its digits no longer hold the
// address, and shrinks back to four only where the addresses wrap at 2^64.
std::size_t records_with_same_label(std::uint64_t address, std::size_t count) {
  std::size_t digits = label_digits(address);
  // The bytes from address up to the first address of another length.
  std::uint64_t span = digits == 16
                           ? ~address + 1
                           : (std::uint64_t{1} << (4 * digits)) - address;
  std::uint64_t fit = (span - 1) / kRecordLength + 1;
  return fit < count ? static_cast<std::size_t>(fit) : count;
}

// The lines of records whose labels are all `label` characters long, each
// `stride` characters: labels first, as each may write up to its longest,
// then the tokens and the rest over them.
void put_labelled_lines(const unsigned char *records, std::size_t count,
                        std::uint64_t address, std::size_t label,
                        std::size_t stride, const LineShape &shape, char *out) {
  if (shape.addresses)
    for (std::size_t r = 0; r < count; ++r)
      put_line_label(address + r * kRecordLength, out + r * stride);
  put_record_tokens(records, count, out + label, stride);
  char *after = out + label + kTokenRunLength;
  if (shape.text) {
    put_record_columns(records, count, after + kColumnStart.size(), stride);
    for (std::size_t r = 0; r < count; ++r) {
      char *line = after + r * stride;
      std::memcpy(line, kColumnStart.data(), kColumnStart.size());
      line[kTextLength - 1] = '|';
    }
    after += kTextLength;
  }
  for (std::size_t r = 0; r < count; ++r) {
    char *end = after + r * stride;
    for (char c : shape.line_end)
      *end++ = c;
  }
}

// One read of up to `want` bytes of the part at `at`; 0 at its end.
std::size_t read_piece(RecordInput &f, unsigned char *at, std::size_t want) {
  if (f.ended) return 0;
  if (f.left < want) want = static_cast<std::size_t>(f.left);
  if (want == 0) {
    f.ended = true; // the part has been read
    return 0;
  }
  ssize_t n = retry_interrupted([&] { return read(f.file.fd, at, want); });
  if (n < 0) fail(errno, f.file, at::read_record);
  if (n == 0) f.ended = true;
  f.left -= static_cast<std::uint64_t>(n);
  return static_cast<std::size_t>(n);
}

// A piece of the listing, written whole; a break that came meanwhile ends
// the run after it.
void write_piece(OutputFile &output, const char *text, std::size_t length) {
  if (length > 0) write_text(output, {text, length}, at::write_line);
  if (break_pending()) raise_break();
}

} // namespace

std::size_t dump_lines_room(std::size_t count, const LineShape &shape) {
  return count * (kLongestDumpLine + shape.line_end.size());
}

std::size_t put_dump_lines(const unsigned char *records, std::size_t count,
                           std::uint64_t address, const LineShape &shape,
                           char *out) {
  if (!shape.addresses && !shape.text)
    return put_plain_lines(records, count, shape.line_end, out);
  const std::size_t rest =
      kTokenRunLength + (shape.text ? kTextLength : 0) + shape.line_end.size();
  char *next = out;
  while (count > 0) {
    std::size_t same =
        shape.addresses ? records_with_same_label(address, count) : count;
    std::size_t label = shape.addresses ? label_digits(address) + 3 : 0;
    std::size_t stride = label + rest;
    put_labelled_lines(records, same, address, label, stride, shape, next);
    next += same * stride;
    records += same * kRecordLength;
    address += same * kRecordLength;
    count -= same;
  }
  return static_cast<std::size_t>(next - out);
}

int dump_buffered(Run &run, const DumpSettings &settings,
                  const FileNames &names) {
  RecordInput input;
  OutputFile output;
  {
    // A FIFO's open and the skip of a stream may wait; nothing is written.
    InputWait wait(line_open_on_terminal(run.console));
    open_dump_files(input, output, run, settings, names);
  }
  const LineShape shape{settings.addresses, settings.ascii,
                        settings.lf ? "\n" : "\r\n"};
  // The bytes of a record that a read cut stay in front of the next piece.
  constexpr std::size_t kMostRecords = kDumpReadPiece / kRecordLength + 1;
  // The piece, and after it room for its lines (or for the last line and
  // the end label): one block, taken once.
  constexpr std::size_t kPieceRoom = kDumpReadPiece + kRecordLength;
  auto room = std::make_unique_for_overwrite<unsigned char[]>(
      kPieceRoom + dump_lines_room(kMostRecords + 1, shape));
  unsigned char *piece = room.get();
  char *lines = reinterpret_cast<char *>(piece + kPieceRoom);
  std::uint64_t address = settings.origin.value_or(settings.skip);
  std::size_t cut = 0;
  for (;;) {
    std::size_t got;
    {
      // Every line converted is written: a signal now loses none.
      InputWait wait(line_open_on_terminal(run.console));
      got = read_piece(input, piece + cut, kDumpReadPiece);
    }
    if (got == 0) break;
    std::size_t records = (cut + got) / kRecordLength;
    std::size_t length = put_dump_lines(piece, records, address, shape, lines);
    write_piece(output, lines, length);
    address += records * kRecordLength;
    cut = (cut + got) % kRecordLength;
    std::memmove(piece, piece + records * kRecordLength, cut);
  }
  // The last line, filled with zero bytes unless --exact, and the end label.
  char *end = lines;
  if (cut > 0) {
    std::array<unsigned char, kRecordLength> record{};
    std::memcpy(record.data(), piece, cut);
    std::size_t count = settings.exact ? cut : kRecordLength;
    std::string_view line = format_dump_line(
        record, count,
        settings.addresses ? std::optional(address) : std::nullopt,
        settings.ascii, end);
    end = std::copy(shape.line_end.begin(), shape.line_end.end(),
                    end + line.size());
    address += count;
  }
  if (settings.addresses) {
    end += format_end_label(address, end).size();
    end = std::copy(shape.line_end.begin(), shape.line_end.end(), end);
  }
  write_piece(output, lines, static_cast<std::size_t>(end - lines));
  close_file(input.file, at::close_input);
  finish_output(output, true,
                {.close = at::close_output,
                 .sync = at::sync_output,
                 .rename = at::replace_output});
  return kExitSuccess;
}
