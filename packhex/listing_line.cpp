// The listing rule, token by token through the scanner.
#include "listing_line.h"

#include "hex_digits.h"
#include "scanner.h"

#include <algorithm>
#include <cstdint>

namespace {

bool is_comment_mark(char c) {
  return c == ';' || c == '#';
}

// The fault of a token, a view into its line.
LineFault fault_at(std::string_view line, std::string_view token, Fault kind) {
  constexpr std::size_t kLongest = UINT32_MAX; // longer ones are shown cut
  return {static_cast<std::size_t>(token.data() - line.data()) + 1,
          static_cast<std::uint32_t>(std::min(token.size(), kLongest)), kind};
}

} // namespace

TokenByte token_byte(std::string_view token) {
  for (char ch : token)
    if (hex_digit_value(ch) < 0) return {Fault::not_a_hex_digit};
  while (token.size() > 2 && token[0] == '0')
    token.remove_prefix(1); // leading zeros add nothing
  if (token.size() > 2) return {Fault::value_over_ff};
  int value = 0;
  for (char ch : token)
    value = value * 16 + hex_digit_value(ch);
  return {Fault::none, static_cast<unsigned char>(value)};
}

// Out of line: the fast ways leave it few of a listing's lines, and
// inlined into their loop it would make that loop slower.
[[gnu::noinline]] LineFault line_bytes_by_rule(std::string_view line,
                                               PendingBytes &pending) {
  const std::size_t before = pending.size;
  Scanner s;
  start_scan(s, line);
  for (bool first = true; take_next_token(s); first = false) {
    std::string_view token = s.token;
    if (first && is_comment_mark(token[0])) break; // a comment line
    if (token[0] == ';') break;                    // a comment after bytes
    if (first && token[0] == '/') continue;        // a label token
    TokenByte t = token_byte(token);
    if (t.fault != Fault::none) {
      pending.size = before;
      return fault_at(line, token, t.fault);
    }
    *room_for(pending, 1) = static_cast<char>(t.byte);
    ++pending.size;
  }
  return {};
}

const char *fault_reason(Fault kind) {
  switch (kind) {
  case Fault::value_over_ff:
    return "value over FF";
  case Fault::odd_hex_digits:
    return "an odd number of hex digits";
  case Fault::not_an_offset:
    return "not an offset";
  default:
    return "not a hex digit";
  }
}

std::string_view shown_token(std::string_view token, TokenBuffer &buffer) {
  std::size_t n = 0;
  for (char ch : token.substr(0, kLongestShownToken)) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      buffer[n++] = ch;
    } else {
      buffer[n++] = '\\';
      buffer[n++] = 'x';
      buffer[n++] = kHexDigits[c >> 4];
      buffer[n++] = kHexDigits[c & 0xF];
    }
  }
  if (token.size() > kLongestShownToken)
    for (char dot : {'.', '.', '.'})
      buffer[n++] = dot;
  return {buffer.data(), n};
}
