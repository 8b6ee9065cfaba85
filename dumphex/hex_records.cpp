// Intel HEX, a record a line: ":", the length, the offset, the type, the
// data and the checksum, each byte two hex digits.
#include "hex_records.h"

#include "hex_digits.h"

namespace {

// The 1-based columns of a record's fields.
constexpr std::size_t kLengthColumn = 2;
constexpr std::size_t kOffsetColumn = 4;
constexpr std::size_t kTypeColumn = 8;
constexpr std::size_t kDataColumn = 10;
// The length, offset, type and checksum bytes.
constexpr std::size_t kFrameBytes = 5;

using Reading = IntelHexReading;

// The line number is the reader's current one, so r.lines must still stand at the record being
// refused.
RecordFault fault(const Reading &r, std::size_t column, std::string why) {
  return {r.lines.number, column, std::move(why)};
}

// High byte first: 01 00 gives 0x0100. The casts keep a byte of 0x80 or more from being
// sign-extended where char is signed. b must reach at + 1, which the length checks before each
// call ensure.
std::uint64_t word(const std::string &b, std::size_t at) {
  return (std::uint64_t{static_cast<unsigned char>(b[at])} << 8) |
         static_cast<unsigned char>(b[at + 1]);
}

std::optional<RecordFault> length_is(const Reading &r, const std::string &b,
                                     std::size_t length) {
  // Needs the 5 frame bytes to be there, or the subtraction wraps; record checks that first.
  const std::size_t given = b.size() - kFrameBytes;
  if (given == length) return std::nullopt;
  return fault(r, kLengthColumn,
               "a record of type " +
                   hex_text(static_cast<unsigned char>(b[3]), 2) + " holds " +
                   std::to_string(length) + " bytes, not " +
                   std::to_string(given));
}

// In b the length is byte 0, the offset bytes 1 and 2, the type byte 3; the data starts at byte 4
// and the checksum is last.
std::optional<RecordFault> data(Reading &r, const std::string &b) {
  const std::string_view bytes =
      std::string_view(b).substr(4, b.size() - kFrameBytes);
  const std::uint64_t offset = word(b, 1);
  if (!r.segmented) {
    const std::uint64_t address = r.base + offset;
    // The sum is the address after the last byte, so 2^32 itself is allowed: 16 bytes at FFFFFFF0
    // fit, 17 do not.
    if (address + bytes.size() > std::uint64_t{1} << 32)
      return fault(r, kOffsetColumn, "the record's bytes run past FFFFFFFF");
    return add_bytes(r.image, address, bytes, r.lines.number, kDataColumn);
  }
  // The offset wraps within the segment's 64 KiB.
  const std::size_t first = static_cast<std::size_t>(
      std::min<std::uint64_t>(bytes.size(), 0x10000 - offset));
  // 16 bytes at offset 0xFFF8 are split with first = 8: eight go to base + 0xFFF8, the other eight
  // to base itself, from column 10 + 16 = 26. Without a wrap, first is the whole size and the
  // second call gets an empty view.
  if (auto f = add_bytes(r.image, r.base + offset, bytes.substr(0, first),
                         r.lines.number, kDataColumn))
    return f;
  return add_bytes(r.image, r.base, bytes.substr(first), r.lines.number,
                   kDataColumn + 2 * first);
}

std::optional<RecordFault> start(Reading &r, const std::string &b,
                                 bool segmented) {
  if (auto f = length_is(r, b, 4)) return f;
  // Types 03 and 05 share this field, so one of each is refused too, even where both give the same
  // address.
  if (r.image.start) return fault(r, kTypeColumn, "a second start address");
  StartAddress s;
  if (segmented) {
    s.segmented = true;
    s.segment = static_cast<std::uint16_t>(word(b, 4));
    s.offset = static_cast<std::uint16_t>(word(b, 6));
    // Segment 0x1234 with offset 0x0010 gives 0x12350.
    s.address = static_cast<std::uint32_t>(s.segment * 16u + s.offset);
  } else {
    s.address = static_cast<std::uint32_t>(word(b, 4) << 16 | word(b, 6));
  }
  r.image.start = s;
  return std::nullopt;
}

std::optional<RecordFault> record(Reading &r, std::string_view line,
                                  std::string &b) {
  if (r.ended) return fault(r, 1, "a record after the end-of-file record");
  // Reading line[0] needs a line that is not empty; read_intel_hex_lines drops the empty ones.
  if (line[0] != ':')
    return fault(r, 1,
                 "a record starts with \":\", not \"" +
                     shown_character(line[0]) + "\"");
  unsigned sum;
  if (auto f = record_digits(line, kLengthColumn, r.lines.number, b, sum))
    return f;
  // Must come before the reads of b[0], b[3] and b.back() and the subtractions of kFrameBytes.
  if (b.size() < kFrameBytes)
    return fault(r, kLengthColumn, "a record of fewer than 5 bytes");
  const auto length = static_cast<unsigned char>(b[0]);
  if (b.size() != length + kFrameBytes)
    return fault(r, kLengthColumn,
                 "length " + hex_text(length, 2) + " (" +
                     std::to_string(length) + " bytes), but the record holds " +
                     std::to_string(b.size() - kFrameBytes));
  // The sum takes in the checksum byte, so a whole record comes to 0 modulo 256: 00 00 00 01 FF
  // makes 0x100.
  if ((sum & 0xFF) != 0) {
    const auto given = static_cast<unsigned char>(b.back());
    // Takes the given checksum out and negates the rest: 00 00 00 01 FE leaves 1, so FF is told.
    // The outer mask turns 0x100 into 0 when the rest is 0.
    const unsigned made = (0x100 - ((sum - given) & 0xFF)) & 0xFF;
    return fault(r, kDataColumn + 2 * length,
                 "checksum " + hex_text(given, 2) +
                     ", the record's bytes give " + hex_text(made, 2));
  }
  switch (static_cast<unsigned char>(b[3])) {
  case 0x00:
    return data(r, b);
  case 0x01:
    if (auto f = length_is(r, b, 0)) return f;
    r.ended = true;
    return std::nullopt;
  case 0x02:
    if (auto f = length_is(r, b, 2)) return f;
    // Holds for the data records that follow, until the next type 02 or 04: 0x1000 gives base
    // 0x10000.
    r.base = word(b, 4) * 16;
    r.segmented = true;
    return std::nullopt;
  case 0x03:
    return start(r, b, true);
  case 0x04:
    if (auto f = length_is(r, b, 2)) return f;
    // 0x0800 gives base 0x08000000, and offsets no longer wrap at 64 KiB.
    r.base = word(b, 4) << 16;
    r.segmented = false;
    return std::nullopt;
  case 0x05:
    return start(r, b, false);
  default:
    return fault(r, kTypeColumn,
                 "unknown record type " +
                     hex_text(static_cast<unsigned char>(b[3]), 2));
  }
}

// The line at `at` as its length field says it is: ":", the length and
// 2 * (length + 5) digits, then LF or CR LF; false where nothing ends there,
// or the field is none. A guess: a line that ends sooner holds its LF
// within, which no record passes.
bool line_by_length(RecordLines &lines, std::string_view &line) {
  const std::string_view t = lines.text;
  const std::size_t at = lines.at;
  if (at >= t.size() || t.size() - at < 3 || t[at] != ':') return false;
  const int length =
      hex_digit_value(t[at + 1]) * 16 + hex_digit_value(t[at + 2]);
  if (length < 0) return false;
  // For ":00000001FF" at 0 the length is 0 and end is 1 + 2 * 5 = 11, just past the last digit.
  const std::size_t end =
      at + 1 + 2 * (static_cast<std::size_t>(length) + kFrameBytes);
  std::size_t next;
  if (end < t.size() && t[end] == '\n')
    next = end + 1;
  else if (end + 1 < t.size() && t[end] == '\r' && t[end + 1] == '\n')
    next = end + 2;
  else
    return false;
  line = t.substr(at, end - at);
  // The reader moves on success alone, so after a false next_record_line starts from the same
  // line.
  lines.at = next;
  ++lines.number;
  return true;
}

} // namespace

std::optional<RecordFault> read_intel_hex_lines(IntelHexReading &r,
                                                std::string_view lines) {
  // The text and position start anew, but the line number, base and ended carry over from an
  // earlier call with the same r.
  r.lines.text = lines;
  r.lines.at = 0;
  for (;;) {
    const RecordLines before = r.lines;
    std::string_view line;
    const bool guessed = line_by_length(r.lines, line);
    if (!guessed && !next_record_line(r.lines, line)) return std::nullopt;
    if (line.empty()) continue;
    std::optional<RecordFault> f = record(r, line, r.bytes);
    if (f && guessed) {
      // The line may end sooner than its length says: found by its LF,
      // and read again (a record refused leaves nothing behind).
      r.lines = before;
      // Going back to `before` also undoes the line count, which would otherwise be one too high
      // in the fault.
      next_record_line(r.lines, line);
      f = record(r, line, r.bytes);
    }
    if (f) return f;
  }
}

std::optional<RecordFault> end_intel_hex(const IntelHexReading &r) {
  if (r.ended) return std::nullopt;
  // Points at the line after the last one read, so call this once all the text is in.
  return RecordFault{r.lines.number + 1, 1, "no end-of-file record"};
}

std::optional<RecordFault> read_intel_hex(std::string_view text,
                                          MemoryImage &image) {
  IntelHexReading r(image);
  image.first_room = text.size() / 2; // two digits a byte at least
  if (auto f = read_intel_hex_lines(r, text)) return f;
  return end_intel_hex(r);
}
