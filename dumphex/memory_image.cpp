// Holding an image: bytes that go on where the last ones ended appended,
// any others put beside the spans they meet, each byte they share with
// one compared.
#include "memory_image.h"

#include "hex_digits.h"

#include <algorithm>
#include <cstring>

namespace {

using Spans = std::map<std::uint64_t, std::string>;

std::uint64_t end_of(const Spans::iterator &s) {
  return s->first + s->second.size();
}

// The fault of the first byte that `bytes` from `address` on gives another
// value than the span does.
std::optional<RecordFault> differs(const Spans::iterator &s,
                                   std::uint64_t address,
                                   std::string_view bytes, std::uint64_t line,
                                   std::size_t data_column) {
  const std::uint64_t from = std::max(address, s->first);
  const std::uint64_t to = std::min(address + bytes.size(), end_of(s));
  for (std::uint64_t a = from; a < to; ++a) {
    const auto here = static_cast<unsigned char>(bytes[a - address]);
    const auto before = static_cast<unsigned char>(s->second[a - s->first]);
    if (here != before)
      return RecordFault{line, data_column + 2 * (a - address),
                         "byte " + hex_text(here, 2) + " at " +
                             hex_text(a, 8) + ", where an earlier record put " +
                             hex_text(before, 2)};
  }
  return std::nullopt;
}

} // namespace

std::string hex_text(std::uint64_t value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits; i-- > 0; value >>= 4)
    text[static_cast<std::size_t>(i)] = kHexDigits[value & 15];
  return text;
}

std::string shown_character(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') return std::string(1, c);
  return "\\x" + hex_text(b, 2);
}

std::optional<RecordFault> add_bytes(MemoryImage &image, std::uint64_t address,
                                     std::string_view bytes,
                                     std::uint64_t line,
                                     std::size_t data_column) {
  if (bytes.empty()) return std::nullopt;
  Spans &spans = image.spans;
  const std::uint64_t end = address + bytes.size();
  // Records in order: the bytes go on where the last ones ended.
  if (image.last != spans.end() && end_of(image.last) == address) {
    auto next = std::next(image.last);
    if (next == spans.end() || next->first >= end) {
      image.last->second.append(bytes);
      return std::nullopt;
    }
  }
  // The spans that share an address with the bytes: from the one before
  // the first that begins after `address`.
  auto first = spans.upper_bound(address);
  if (first != spans.begin() && end_of(std::prev(first)) > address) --first;
  auto past = first;
  for (; past != spans.end() && past->first < end; ++past)
    if (auto fault = differs(past, address, bytes, line, data_column))
      return fault;
  if (first == past) {
    image.last = spans.emplace_hint(past, address, std::string(bytes));
    return std::nullopt;
  }
  // One span of them all and the bytes, which agree where they meet.
  const std::uint64_t low = std::min(address, first->first);
  const std::uint64_t high = std::max(end, end_of(std::prev(past)));
  std::string joined(high - low, '\0');
  for (auto s = first; s != past; ++s)
    std::memcpy(joined.data() + (s->first - low), s->second.data(),
                s->second.size());
  std::memcpy(joined.data() + (address - low), bytes.data(), bytes.size());
  spans.erase(first, past);
  image.last = spans.emplace_hint(past, low, std::move(joined));
  return std::nullopt;
}

bool next_record_line(RecordLines &lines, std::string_view &line) {
  const std::string_view t = lines.text;
  if (lines.at >= t.size()) return false;
  const void *lf = std::memchr(t.data() + lines.at, '\n', t.size() - lines.at);
  const std::size_t end =
      lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - t.data())
         : t.size();
  line = t.substr(lines.at, end - lines.at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  lines.at = end + 1;
  ++lines.number;
  return true;
}

std::optional<RecordFault> record_digits(std::string_view line,
                                         std::size_t first,
                                         std::uint64_t number,
                                         std::string &bytes) {
  bytes.clear();
  std::size_t i = first - 1;
  for (; i + 1 < line.size(); i += 2) {
    const int high = hex_digit_value(line[i]);
    const int low = hex_digit_value(line[i + 1]);
    if ((high | low) < 0) break;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  for (; i < line.size(); ++i) {
    if (hex_digit_value(line[i]) >= 0) continue;
    return RecordFault{number, i + 1,
                       "not a hex digit: \"" + shown_character(line[i]) +
                           "\""};
  }
  if ((line.size() - (first - 1)) % 2 != 0)
    return RecordFault{number, line.size(),
                       "an odd number of hex digits in the record"};
  return std::nullopt;
}
