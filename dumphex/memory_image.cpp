// Holding an image: bytes that go on where the last ones ended appended,
// any others put beside the spans they meet, each byte they share with
// one compared.
#include "memory_image.h"

#include "hex_digits.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Spans = std::map<std::uint64_t, std::string>;

// The byte of each two characters as they lie in memory, looked up at
// once: below zero where either is no hex digit. Made at the first record
// (128 KiB that the program file does not carry, and no run without
// records makes).
std::array<short, 65536> make_pair_values() {
  std::array<short, 65536> values{};
  for (unsigned first = 0; first < 256; ++first)
    for (unsigned second = 0; second < 256; ++second) {
      const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
      std::uint16_t key;
      std::memcpy(&key, two, 2);
      values[key] = static_cast<short>(hex_digit_value(two[0]) * 16 +
                                       hex_digit_value(two[1]));
    }
  return values;
}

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
                         "byte " + hex_text(here, 2) + " at " + hex_text(a, 8) +
                             ", where an earlier record put " +
                             hex_text(before, 2)};
  }
  return std::nullopt;
}

// Where the span after the last one begins.
void note_limit(MemoryImage &image) {
  auto next = std::next(image.last);
  image.last_limit = next == image.spans.end() ? UINT64_MAX : next->first;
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
                                     std::string_view bytes, std::uint64_t line,
                                     std::size_t data_column) {
  if (bytes.empty()) return std::nullopt;
  Spans &spans = image.spans;
  const std::uint64_t end = address + bytes.size();
  // Records in order: the bytes go on where the last ones ended.
  if (image.last != spans.end() && end_of(image.last) == address &&
      end <= image.last_limit) {
    image.last->second.append(bytes);
    return std::nullopt;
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
    image.last = spans.emplace_hint(past, address, std::string());
    image.last->second.reserve(std::max(bytes.size(), image.first_room));
    image.last->second.assign(bytes);
    image.first_room = 0;
    note_limit(image);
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
  note_limit(image);
  return std::nullopt;
}

void join_touching(MemoryImage &image) {
  Spans &spans = image.spans;
  for (auto s = spans.begin(); s != spans.end();) {
    auto next = std::next(s);
    if (next == spans.end() || end_of(s) != next->first) {
      s = next;
      continue;
    }
    // The whole run into the first span, its size known first.
    std::size_t size = s->second.size();
    auto past = next;
    for (auto before = s; past != spans.end() && end_of(before) == past->first;
         before = past++)
      size += past->second.size();
    s->second.reserve(size);
    for (auto t = next; t != past; ++t)
      s->second.append(t->second);
    spans.erase(next, past);
    s = past;
  }
  image.last = spans.end();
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
                                         std::string &bytes, unsigned &sum) {
  const std::string_view digits = line.substr(first - 1);
  const std::size_t pairs = digits.size() / 2;
  bytes.resize(pairs); // within the room of the records before
  char *out = bytes.data();
  // A pair with a character that is no digit gives a value below zero
  // (hex_digits.h): one test for the record, after it.
  static const std::array<short, 65536> kPairValues = make_pair_values();
  const short *pair_values = kPairValues.data();
  int any = 0;
  unsigned total = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    std::uint16_t two;
    std::memcpy(&two, digits.data() + 2 * i, 2);
    const int value = pair_values[two];
    any |= value;
    total += static_cast<unsigned>(value);
    out[i] = static_cast<char>(value);
  }
  sum = total;
  if (any < 0 || digits.size() % 2 != 0) {
    for (std::size_t i = 0; i < digits.size(); ++i)
      if (hex_digit_value(digits[i]) < 0)
        return RecordFault{number, first + i,
                           "not a hex digit: \"" + shown_character(digits[i]) +
                               "\""};
    return RecordFault{number, line.size(),
                       "an odd number of hex digits in the record"};
  }
  return std::nullopt;
}
