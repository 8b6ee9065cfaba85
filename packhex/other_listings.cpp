// Other tools' listings, a line at a time: the offset first (xxd's with its
// colon, hexdump's bare), then tokens of hex digit pairs, up to the text
// after them (xxd's after two blanks, hexdump's between bars).
#include "other_listings.h"

#include "address_label.h"
#include "hex_digits.h"
#include "scanner.h"

namespace {

bool separates(char c) {
  return is_separator(static_cast<unsigned char>(c));
}

LineFault fault_at(std::size_t at, std::size_t length, Fault kind) {
  return {at + 1, static_cast<std::uint32_t>(length), kind};
}

// The token from `at` on: the run of token characters.
std::size_t token_end(std::string_view line, std::size_t at) {
  while (at < line.size() && !separates(line[at]))
    ++at;
  return at;
}

// The bytes of a token of hex digits in pairs at out; the fault where it
// is none.
LineFault pairs_of(std::string_view line, std::size_t at, std::size_t end,
                   char *out, std::size_t &bytes) {
  for (std::size_t i = at; i < end; ++i)
    if (hex_digit_value(line[i]) < 0)
      return fault_at(at, end - at, Fault::not_a_hex_digit);
  if ((end - at) % 2 != 0) return fault_at(at, end - at, Fault::odd_hex_digits);
  for (std::size_t i = at; i < end; i += 2)
    out[bytes++] = static_cast<char>(hex_digit_value(line[i]) * 16 +
                                     hex_digit_value(line[i + 1]));
  return {};
}

// The line's offset token, hex digits, with the colon xxd puts after it.
bool read_offset(std::string_view line, std::size_t at, std::size_t end,
                 bool colon, OtherLine &o) {
  std::size_t digits = end - (colon ? 1 : 0);
  if (end == at || (colon && line[end - 1] != ':') || digits == at)
    return false;
  for (std::size_t i = at; i < digits; ++i)
    if (hex_digit_value(line[i]) < 0) return false;
  o.has_offset = true;
  o.offset = hex_number(line.substr(at, digits - at));
  o.offset_token = fault_at(at, end - at, Fault::none);
  return true;
}

} // namespace

std::optional<Dialect> dialect_named(std::string_view name) {
  if (name == "xxd") return Dialect::xxd;
  if (name == "plain") return Dialect::plain;
  if (name == "hexdump") return Dialect::hexdump;
  return std::nullopt;
}

OtherLine read_other_line(Dialect d, std::string_view line, char *out) {
  OtherLine o;
  std::size_t at = 0;
  while (at < line.size() && separates(line[at]))
    ++at;
  if (at == line.size() || line[at] == ';' || line[at] == '#') {
    o.passes = true;
    return o;
  }
  if (d != Dialect::plain && line[at] == '*') {
    std::size_t after = at + 1;
    while (after < line.size() && separates(line[after]))
      ++after;
    if (after == line.size()) {
      o.star = true;
      return o;
    }
  }
  if (d != Dialect::plain) {
    std::size_t end = token_end(line, at);
    if (!read_offset(line, at, end, d == Dialect::xxd, o)) {
      o.fault = fault_at(at, end - at, Fault::not_an_offset);
      return o;
    }
    at = end;
  }
  while (at < line.size()) {
    // xxd's text begins after two separators, hexdump's with a bar.
    if (separates(line[at])) {
      if (d == Dialect::xxd && at + 1 < line.size() && separates(line[at + 1]))
        break;
      ++at;
      continue;
    }
    if (d == Dialect::hexdump && line[at] == '|') break;
    std::size_t end = token_end(line, at);
    o.fault = pairs_of(line, at, end, out, o.bytes);
    if (o.fault) return o;
    at = end;
  }
  return o;
}

bool is_utf16_text(std::string_view start) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF"))
    return true;
  std::string_view line = start.substr(0, start.find_first_of("\r\n\x1a"));
  if (line.size() < 2) return false;
  // Little-endian: each character, then its NUL, so the line before the
  // line end is of even length; big-endian: a NUL, then each character,
  // and the NUL before the line end.
  auto nul_at = [&](std::size_t first_nul) {
    for (std::size_t i = 0; i < line.size(); ++i)
      if ((line[i] == '\0') != (i % 2 == first_nul)) return false;
    return true;
  };
  return (line.size() % 2 == 0 && nul_at(1)) || nul_at(0);
}
