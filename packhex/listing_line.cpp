// Listing lines. Every token of a data line is converted, however many
// separators follow the last one.
#include "listing_line.h"

#include "address_label.h"
#include "scanner.h"

namespace {

// Digit values by byte code, and kNoDigit for every byte that is no hex
// digit: this runs for every character of a listing. kNoDigit is so far
// below zero that two digits make a negative value whenever either is none:
// 16 * kNoDigit + 15 and 16 * 15 + kNoDigit are both below zero.
constexpr int kNoDigit = -256;
constexpr std::array<short, 256> kHexDigit = [] {
  std::array<short, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] =
        static_cast<short>(c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                  : kNoDigit);
  return table;
}();

bool is_comment_mark(int c) {
  return c == ';' || c == '#';
}

int digit_of(char ch) {
  return kHexDigit[static_cast<unsigned char>(ch)];
}

// Tokens of three characters or more: leading zeros, a value over FF or no
// hex digits. They are rare, so this stays out of the token loop.
[[gnu::cold]] int long_token_value(std::string_view token) {
  int value = 0;
  for (char ch : token) {
    int digit = digit_of(ch);
    if (digit < 0) return kNotAHexDigit;
    // Past FF the value only has to stay past it: any digit may follow.
    if (value <= 0xFF) value = value * 16 + digit;
  }
  return value <= 0xFF ? value : kValueOverFF;
}

// The byte value of a token, or a value below zero for an invalid one. One
// or two digits, as in every dump line, take no loop: the value cannot pass
// FF, and its sign tells a byte from an invalid token. Inline, as it runs
// for every token of a listing.
inline int value_or_negative(std::string_view token) {
  if (token.size() == 2) [[likely]]
    return digit_of(token[0]) * 16 + digit_of(token[1]);
  if (token.size() == 1) return digit_of(token[0]);
  if (token.empty()) return kNotAHexDigit;
  return long_token_value(token);
}

// Hands the byte value of every token from the scan position on to `add`;
// false at the first invalid token. The hints keep the path of a valid
// token free of taken jumps: a line ends once, after many tokens.
template <typename Add> bool for_each_byte(Scanner &s, Add add) {
  for (;;) {
    if (!take_next_token(s)) [[unlikely]]
      return true;
    int value = value_or_negative(s.token);
    if (value < 0) [[unlikely]]
      return false;
    add(static_cast<char>(value));
  }
}

// Appends the byte value of every token from the scan position on; false
// at the first invalid token. The bytes are gathered in a batch and
// appended a batch at a time, which costs less than a push_back each.
bool take_tokens(Scanner &s, std::string &bytes) {
  std::array<char, 128> batch;
  std::size_t count = 0; // apart from the batch, so that it stays in a register
  bool valid;
  // A line of n characters holds at most (n + 1) / 2 tokens. When they all
  // fit, as those of a dump line do, the batch needs no test of its room.
  if ((s.length + 1) / 2 <= batch.size()) {
    valid = for_each_byte(s, [&](char byte) { batch[count++] = byte; });
  } else {
    valid = for_each_byte(s, [&](char byte) {
      if (count == batch.size()) {
        bytes.append(batch.data(), count);
        count = 0;
      }
      batch[count++] = byte;
    });
  }
  bytes.append(batch.data(), count);
  return valid;
}

} // namespace

int token_value(std::string_view token) {
  int value = value_or_negative(token);
  if (value >= 0 || value == kValueOverFF) return value;
  return kNotAHexDigit;
}

LineFault take_line_bytes(std::string_view line, std::string &bytes) {
  // The scan runs on a local scanner that stays in registers: one that
  // lives elsewhere would have to be reloaded after every byte stored.
  Scanner s;
  start_scan(s, line);
  skip_separators(s);
  if (is_comment_mark(s.current)) return {};
  if (s.current == '/') skip_token(s); // the label token
  if (take_tokens(s, bytes)) return {};
  int value = value_or_negative(s.token);
  return {value == kValueOverFF ? Fault::value_over_ff : Fault::not_a_hex_digit,
          s.token, static_cast<std::size_t>(s.token.data() - line.data()) + 1};
}

LineFault check_address_label(std::string_view line, std::uint64_t address) {
  Scanner s;
  start_scan(s, line);
  skip_separators(s);
  if (s.current != '/') return {};
  take_token(s);
  if (!is_address_label(s.token) || label_address(s.token) == address)
    return {};
  return {Fault::address_mismatch, s.token,
          static_cast<std::size_t>(s.token.data() - line.data()) + 1};
}

const char *fault_reason(Fault kind) {
  return kind == Fault::value_over_ff ? "value over FF" : "not a hex digit";
}

std::string_view shown_token(std::string_view token, TokenRoom &room) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::size_t n = 0;
  for (char ch : token.substr(0, kLongestShownToken)) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      room[n++] = ch;
    } else {
      room[n++] = '\\';
      room[n++] = 'x';
      room[n++] = digits[c >> 4];
      room[n++] = digits[c & 0xF];
    }
  }
  if (token.size() > kLongestShownToken)
    for (char dot : {'.', '.', '.'})
      room[n++] = dot;
  return {room.data(), n};
}
