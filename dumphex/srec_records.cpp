// S-records, a record a line: "S", the type digit, the count of the bytes
// after it, the address, the data and the checksum, each byte two hex
// digits.
#include "srec_records.h"

namespace {

constexpr std::size_t kCountColumn = 3;
constexpr std::size_t kAddressColumn = 5;

// The bytes of each type's address; 0 for a type there is none of (S4).
constexpr std::size_t kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

using Reading = SrecReading;

RecordFault fault(const Reading &r, std::size_t column, std::string why) {
  return {r.lines.number, column, std::move(why)};
}

std::optional<RecordFault> record(Reading &r, std::string_view line,
                                  std::string &b) {
  if (line[0] != 'S')
    return fault(r, 1,
                 "a record starts with \"S\", not \"" +
                     shown_character(line[0]) + "\"");
  const char type_digit = line.size() > 1 ? line[1] : '\0';
  if (type_digit < '0' || type_digit > '9' || type_digit == '4')
    return fault(
        r, 2, "unknown record type \"S" + shown_character(type_digit) + "\"");
  const auto type = static_cast<std::size_t>(type_digit - '0');
  unsigned sum;
  if (auto f = record_digits(line, kCountColumn, r.lines.number, b, sum))
    return f;
  const std::size_t address_bytes = kAddressBytes[type];
  if (b.size() < address_bytes + 2)
    return fault(r, kCountColumn,
                 "a record of type S" + std::string(1, type_digit) +
                     " of fewer than " + std::to_string(address_bytes + 2) +
                     " bytes");
  const auto count = static_cast<unsigned char>(b[0]);
  if (b.size() != count + 1u)
    return fault(r, kCountColumn,
                 "count " + hex_text(count, 2) + " (" + std::to_string(count) +
                     " bytes), but the record holds " +
                     std::to_string(b.size() - 1));
  if ((sum & 0xFF) != 0xFF) {
    const auto given = static_cast<unsigned char>(b.back());
    const unsigned made = ~(sum - given) & 0xFF;
    return fault(r, kCountColumn + 2 * count,
                 "checksum " + hex_text(given, 2) +
                     ", the record's bytes give " + hex_text(made, 2));
  }
  std::uint64_t address = 0;
  for (std::size_t i = 1; i <= address_bytes; ++i)
    address = address << 8 | static_cast<unsigned char>(b[i]);
  const std::string_view data =
      std::string_view(b).substr(1 + address_bytes, count - address_bytes - 1);
  const std::size_t data_column = kAddressColumn + 2 * address_bytes;
  switch (type) {
  case 0:
    if (r.image.header) return fault(r, 1, "a second header record");
    r.image.header = std::string(data);
    return std::nullopt;
  case 1:
  case 2:
  case 3:
    // The address field gives the first byte's; the bytes after it may
    // run past what the field holds, as srec_cat writes them, but not past
    // FFFFFFFF.
    if (address + data.size() > std::uint64_t{1} << 32)
      return fault(r, kAddressColumn, "the record's bytes run past FFFFFFFF");
    ++r.data_records;
    return add_bytes(r.image, address, data, r.lines.number, data_column);
  case 5:
  case 6:
    if (!data.empty())
      return fault(r, data_column, "a count record holds no data");
    // Checked at the end: the records may come in any order.
    r.counts.push_back({r.lines.number, address});
    return std::nullopt;
  default: // 7, 8, 9
    if (!data.empty())
      return fault(r, data_column, "an end record holds no data");
    if (r.ended) return fault(r, 1, "a second end record");
    if (address != 0)
      r.image.start = StartAddress{static_cast<std::uint32_t>(address)};
    r.ended = true;
    return std::nullopt;
  }
}

} // namespace

std::optional<RecordFault> read_srec_lines(SrecReading &r,
                                           std::string_view lines) {
  r.lines.text = lines;
  r.lines.at = 0;
  for (std::string_view line; next_record_line(r.lines, line);)
    if (!line.empty())
      if (auto f = record(r, line, r.bytes)) return f;
  return std::nullopt;
}

std::optional<RecordFault> end_srec(const SrecReading &r) {
  // Writers leave the end record out where there is no start address
  // (srec_cat does): a text without one passes.
  for (const auto &[line, count] : r.counts)
    if (count != r.data_records)
      return RecordFault{line, kAddressColumn,
                         "count " + std::to_string(count) + ", but " +
                             std::to_string(r.data_records) +
                             " data records in the file"};
  return std::nullopt;
}

std::optional<RecordFault> read_srec(std::string_view text,
                                     MemoryImage &image) {
  SrecReading r(image);
  image.first_room = text.size() / 2; // two digits a byte at least
  if (auto f = read_srec_lines(r, text)) return f;
  return end_srec(r);
}
