// Dump lines: the parts of many lines made a part at a time, each at the
// lines' stride, labels first, as each may write up to its longest, then
// the tokens, the text and the line ends over and after them; a line alone
// (a short one, one of --anchored, one of --diff) from the same parts.
#include "dump_lines.h"

#include "ascii_text.h"
#include "cpu_check.h"
#include "dump_lines_avx2.h"
#include "hex_tokens.h"
#include "line_label.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::string_view kTextStart = "; |";
// "; |", the text and "|".
constexpr std::size_t kTextLength = kTextStart.size() + kRecordLength + 1;

// The label's hex digits: `least` at least, more where the address needs
// them, as put_line_label writes them.
std::size_t label_digits(std::uint64_t address, std::size_t least) {
  auto bits = static_cast<std::size_t>(std::bit_width(address));
  std::size_t digits = (bits + 3) / 4;
  return digits < least ? least : digits;
}

std::size_t label_length(std::uint64_t address, const LineShape &shape) {
  return shape.addresses ? label_digits(address, shape.label_digits) + 3 : 0;
}

// How many of `count` records from `address` on have labels of as many
// digits as the first: a label grows once its digits no longer hold the
// address, and shrinks back only where the addresses wrap at 2^64.
std::size_t records_with_same_label(std::uint64_t address, std::size_t least,
                                    std::size_t count) {
  std::size_t digits = label_digits(address, least);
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
      put_line_label(address + r * kRecordLength, shape.label_digits,
                     out + r * stride);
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

// The bytes of a line of --anchored at most: two records.
constexpr std::size_t kLineRecords = kLongestAnchoredLine / kRecordLength;

// One line of `count` bytes, 1 to kLongestAnchoredLine: the label, the
// tokens and, with the text, three blanks for each token it has less than
// `places`, so that the text stands where a line of `places` tokens has it.
std::size_t put_line(const unsigned char *bytes, std::size_t count,
                     std::size_t places, std::uint64_t address,
                     const LineShape &shape, char *out) {
  // The bytes in whole records, zero bytes after them, for the kernels.
  std::array<unsigned char, kLineRecords * kRecordLength> records{};
  std::memcpy(records.data(), bytes, count);
  const std::size_t whole = (count + kRecordLength - 1) / kRecordLength;
  char *at = out;
  if (shape.addresses) at += put_line_label(address, shape.label_digits, at);
  std::array<char, kLineRecords * kTokenRunLength> tokens;
  put_record_tokens(records.data(), whole, tokens.data(), kTokenRunLength);
  std::memcpy(at, tokens.data(), 3 * count);
  at += 3 * count;
  if (shape.text) {
    std::memset(at, ' ', 3 * (places - count)); // "; |" in its place
    at += 3 * (places - count);
    std::memcpy(at, kTextStart.data(), kTextStart.size());
    at += kTextStart.size();
    std::array<char, kLineRecords * kRecordLength> text;
    put_record_texts(records.data(), whole, text.data(), kRecordLength);
    std::memcpy(at, text.data(), count);
    at += count;
    *at++ = '|';
  }
  at += put_line_end(shape, at);
  return static_cast<std::size_t>(at - out);
}

std::size_t put_text(std::string_view text, char *out) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

// The digits of an address as its label has them.
std::size_t put_address(std::uint64_t address, const LineShape &shape,
                        char *out) {
  std::array<char, kLongestLineLabel> label;
  std::size_t length =
      put_line_label(address, shape.label_digits, label.data());
  return put_text({label.data() + 1, length - 3}, out);
}

// --diff: a line of the input that differs from the old file's bytes at its
// offsets, `before` of them (fewer than the line's where the old file ends
// among them), with the comment line of those bytes before it, its tokens
// and text under the line's: the label's place blank after the ";". A line
// the old file has no byte of has no comment line; the first of them comes
// after a note of where the old file ends, which it has then.
std::size_t put_changed_line(DumpLines &d, const unsigned char *bytes,
                             std::size_t count, const unsigned char *old,
                             std::size_t before, const OldBytes &ended,
                             char *out) {
  char *at = out;
  if (before > 0) {
    std::size_t label = label_length(d.address, d.shape);
    std::size_t length =
        put_line(old, before, kRecordLength, d.address, d.shape, at);
    at[0] = ';';
    std::memset(at + 1, ' ', label - 1);
    at += length;
  } else if (!d.old_end_told) {
    // Its end lies at or before d.address, in this piece or an earlier one.
    at += put_text("; the old file ends at ", at);
    at += put_address(d.address - (d.offset - ended.length), d.shape, at);
    at += put_line_end(d.shape, at);
    d.old_end_told = true;
  }
  at += put_line(bytes, count, kRecordLength, d.address, d.shape, at);
  d.region_open = true;
  return static_cast<std::size_t>(at - out);
}

// The end label of the region before d.address, where one is open.
std::size_t close_region(DumpLines &d, char *out) {
  if (!d.region_open) return 0;
  d.region_open = false;
  return put_end_label(d.address, d.shape, out);
}

// --diff: the whole records among the bytes, those that differ from the
// old file's listed.
std::size_t put_changed_records(DumpLines &d, const unsigned char *bytes,
                                std::size_t records, const OldBytes &old,
                                char *out) {
  char *at = out;
  for (std::size_t r = 0; r < records; ++r) {
    const std::size_t from = r * kRecordLength;
    const std::size_t before =
        old.count > from ? std::min(old.count - from, kRecordLength) : 0;
    if (before == kRecordLength &&
        std::memcmp(bytes + from, old.bytes + from, kRecordLength) == 0) {
      at += close_region(d, at);
    } else {
      at += put_changed_line(d, bytes + from, kRecordLength, old.bytes + from,
                             before, old, at);
    }
    d.address += kRecordLength;
    d.offset += kRecordLength;
  }
  return static_cast<std::size_t>(at - out);
}

} // namespace

std::size_t listing_label_digits(std::uint64_t first, std::uint64_t bytes) {
  if (bytes > ~first) return 16; // past 2^64 - 1: FFFFFFFFFFFFFFF0 and on
  return label_digits(first + bytes, kShortestLabelDigits);
}

PieceLines put_piece_lines(DumpLines &d, const unsigned char *bytes,
                           std::size_t count, const OldBytes &old, char *out) {
  std::size_t used = 0, length = 0;
  switch (d.cut) {
  case LineCut::records:
    used = count / kRecordLength * kRecordLength;
    length =
        put_dump_lines(bytes, used / kRecordLength, d.address, d.shape, out);
    d.address += used;
    break;
  case LineCut::anchored:
    while (std::size_t n =
               anchored_line_length(d.hash, bytes + used, count - used)) {
      length += put_line(bytes + used, n, n, 0, d.shape, out + length);
      used += n;
    }
    d.address += used;
    break;
  case LineCut::changes:
    // The offset moves a record at a time, for the note of the old file's
    // end.
    used = count / kRecordLength * kRecordLength;
    length = put_changed_records(d, bytes, used / kRecordLength, old, out);
    return {used, length};
  }
  d.offset += used;
  return {used, length};
}

std::size_t put_last_lines(DumpLines &d, const unsigned char *bytes,
                           std::size_t count, const OldBytes &old, char *out) {
  char *at = out;
  switch (d.cut) {
  case LineCut::records:
    if (count > 0) {
      std::size_t listed = d.exact ? count : kRecordLength;
      at += put_short_line(bytes, listed, d.address, d.shape, at);
      d.address += listed;
    }
    if (d.shape.addresses) at += put_end_label(d.address, d.shape, at);
    break;
  case LineCut::anchored:
    if (count > 0) at += put_line(bytes, count, count, 0, d.shape, at);
    break;
  case LineCut::changes: {
    const std::size_t before = std::min(old.count, count);
    if (before < count || std::memcmp(bytes, old.bytes, count) != 0) {
      at += put_changed_line(d, bytes, count, old.bytes, before, old, at);
      d.address += count; // the region ends after the line
      at += close_region(d, at);
    } else {
      at += close_region(d, at); // before the line, which is left out
      d.address += count;
    }
    d.offset += count;
    if (old.length > d.offset) {
      at += put_text("; the new file ends at ", at);
      at += put_address(d.address, d.shape, at);
      at += put_text(", the old one at ", at);
      at += put_address(d.address + (old.length - d.offset), d.shape, at);
      at += put_line_end(d.shape, at);
    }
    return static_cast<std::size_t>(at - out);
  }
  }
  d.offset += count;
  return static_cast<std::size_t>(at - out);
}

std::size_t put_dump_lines(const unsigned char *records, std::size_t count,
                           std::uint64_t address, const LineShape &shape,
                           char *out) {
  const std::size_t rest =
      kTokenRunLength + (shape.text ? kTextLength : 0) + shape.line_end.size();
  char *next = out;
  while (count > 0) {
    std::size_t same =
        shape.addresses
            ? records_with_same_label(address, shape.label_digits, count)
            : count;
    std::size_t label = label_length(address, shape);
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
  return put_line(record, count, kRecordLength, address, shape, out);
}

std::size_t put_end_label(std::uint64_t address, const LineShape &shape,
                          char *out) {
  std::size_t label =
      put_line_label(address, shape.label_digits, out) - 1; // no blank
  return label + put_line_end(shape, out + label);
}
