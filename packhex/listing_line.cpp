// Listing lines. Every token of a data line is converted, however many
// separators follow the last one.
#include "listing_line.h"

#include <array>

namespace {

// Digit values by byte code, -1 for every byte that is no hex digit: this
// runs for every character of a listing.
constexpr std::array<signed char, 256> kHexDigit = [] {
  std::array<signed char, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] =
        static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                        : -1);
  return table;
}();

bool is_comment_mark(int c) {
  return c == ';' || c == '#';
}

int digit_of(char ch) {
  return kHexDigit[static_cast<unsigned char>(ch)];
}

// Tokens of three digits or more: leading zeros, or a value over FF.
int long_token_value(std::string_view token) {
  int value = 0;
  for (char ch : token) {
    int digit = digit_of(ch);
    if (digit < 0) return kNotAHexDigit;
    // Past FF the value only has to stay past it: any digit may follow.
    if (value <= 0xFF) value = value * 16 + digit;
  }
  return value <= 0xFF ? value : kValueOverFF;
}

} // namespace

// One or two digits, as in every dump line, take no loop: the value cannot
// pass FF, and one test of both digits tells a byte from an invalid token.
int token_value(std::string_view token) {
  if (token.size() == 2) {
    int high = digit_of(token[0]), low = digit_of(token[1]);
    return (high | low) < 0 ? kNotAHexDigit : high * 16 + low;
  }
  if (token.size() == 1) {
    int digit = digit_of(token[0]);
    return digit < 0 ? kNotAHexDigit : digit;
  }
  if (token.empty()) return kNotAHexDigit;
  return long_token_value(token);
}

bool take_line_bytes(Scanner &s, std::string_view line, std::string &bytes) {
  start_scan(s, line);
  skip_separators(s);
  if (is_comment_mark(s.current)) return true;
  if (s.current == '/') skip_token(s); // the label token
  for (;;) {
    skip_separators(s);
    if (past_end(s)) return true;
    take_token(s);
    int value = token_value(s.token);
    if (value < 0) return false;
    bytes.push_back(static_cast<char>(value));
  }
}
