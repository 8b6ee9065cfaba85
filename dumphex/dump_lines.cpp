// Dump lines: the parts of many lines made a part at a time, each at the
// lines' stride, labels first, as each may write up to its longest, then
// the tokens, the text and the line ends over and after them.
#include "dump_lines.h"

#include "ascii_text.h"
#include "cpu_check.h"
#include "dump_lines_avx2.h"
#include "hex_tokens.h"
#include "line_label.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::string_view kTextStart = "; |";
// "; |", the text and "|".
constexpr std::size_t kTextLength = kTextStart.size() + kRecordLength + 1;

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
// `stride` characters.
void put_lines_of_one_stride(const unsigned char *records, std::size_t count,
                             std::uint64_t address, std::size_t label,
                             std::size_t stride, const LineShape &shape,
                             char *out) {
#if HEXPAIR_FAST_PATHS && defined(__SSE2__)
  // Many lines at once; a line alone, as a record a read makes them, the
  // ways below make with less to set up.
  if (count > 1 && has_avx2() &&
      put_dump_lines_avx2(records, count, address, label > 0 ? label - 3 : 0,
                          stride, shape, out))
    return;
#endif
  if (shape.addresses)
    for (std::size_t r = 0; r < count; ++r)
      put_line_label(address + r * kRecordLength, out + r * stride);
  put_record_tokens(records, count, out + label, stride);
  char *after = out + label + kTokenRunLength;
  if (shape.text) {
    put_record_texts(records, count, after + kTextStart.size(), stride);
    for (std::size_t r = 0; r < count; ++r) {
      char *line = after + r * stride;
      std::memcpy(line, kTextStart.data(), kTextStart.size());
      line[kTextLength - 1] = '|';
    }
    after += kTextLength;
  }
  // A loop for each of the two line ends, so that each store is one of
  // known size.
  if (shape.line_end.size() == 2) {
    for (std::size_t r = 0; r < count; ++r)
      std::memcpy(after + r * stride, "\r\n", 2);
  } else {
    for (std::size_t r = 0; r < count; ++r)
      after[r * stride] = '\n';
  }
}

std::size_t put_line_end(const LineShape &shape, char *at) {
  std::memcpy(at, shape.line_end.data(), shape.line_end.size());
  return shape.line_end.size();
}

} // namespace

std::size_t put_dump_lines(const unsigned char *records, std::size_t count,
                           std::uint64_t address, const LineShape &shape,
                           char *out) {
  const std::size_t rest =
      kTokenRunLength + (shape.text ? kTextLength : 0) + shape.line_end.size();
  char *next = out;
  while (count > 0) {
    std::size_t same =
        shape.addresses ? records_with_same_label(address, count) : count;
    std::size_t label = shape.addresses ? label_digits(address) + 3 : 0;
    std::size_t stride = label + rest;
    put_lines_of_one_stride(records, same, address, label, stride, shape, next);
    next += same * stride;
    records += same * kRecordLength;
    address += same * kRecordLength;
    count -= same;
  }
  return static_cast<std::size_t>(next - out);
}

std::size_t put_short_line(const unsigned char *record, std::size_t count,
                           std::uint64_t address, const LineShape &shape,
                           char *out) {
  // The whole line of the record, then its tokens and text cut to `count`.
  std::array<char, kLongestDumpLine> whole;
  put_dump_lines(record, 1, address, shape, whole.data());
  const std::size_t label = shape.addresses ? label_digits(address) + 3 : 0;
  const std::size_t tokens = 3 * count;
  std::memcpy(out, whole.data(), label + tokens);
  char *at = out + label + tokens;
  if (shape.text) {
    std::memset(at, ' ', kTokenRunLength - tokens); // "; |" in its place
    at += kTokenRunLength - tokens;
    std::memcpy(at, whole.data() + label + kTokenRunLength, kTextStart.size());
    at += kTextStart.size();
    std::memcpy(at, whole.data() + label + kTokenRunLength + kTextStart.size(),
                count);
    at += count;
    *at++ = '|';
  }
  at += put_line_end(shape, at);
  return static_cast<std::size_t>(at - out);
}

std::size_t put_end_label(std::uint64_t address, const LineShape &shape,
                          char *out) {
  std::size_t label = put_line_label(address, out) - 1; // no blank
  return label + put_line_end(shape, out + label);
}
