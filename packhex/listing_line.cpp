// Listing lines. Every token of a data line is converted, however many
// separators follow the last one.
#include "listing_line.h"

#include <array>
#include <string>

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

} // namespace

int token_value(std::string_view token) {
  if (token.empty()) return kNotAHexDigit;
  int value = 0;
  for (char ch : token) {
    int digit = kHexDigit[static_cast<unsigned char>(ch)];
    if (digit < 0) return kNotAHexDigit;
    // Past FF the value only has to stay past it: any digit may follow.
    if (value <= 0xFF) value = value * 16 + digit;
  }
  return value <= 0xFF ? value : kValueOverFF;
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

const char *token_fault(int value) {
  return value == kValueOverFF ? "value over FF" : "not a hex digit";
}

std::string shown_token(std::string_view token) {
  constexpr std::size_t kLongest = 40;
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string shown;
  for (char ch : token.substr(0, kLongest)) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += ch;
    } else {
      shown += "\\x";
      shown += digits[c >> 4];
      shown += digits[c & 0xF];
    }
  }
  if (token.size() > kLongest) shown += "...";
  return shown;
}
