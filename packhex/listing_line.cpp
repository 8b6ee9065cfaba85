// Listing lines. Every token of a data line is converted, however many
// separators follow the last one.
#include "listing_line.h"

#include "address_label.h"
#include "scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// The fault of a token, a view into its line.
LineFault fault_at(std::string_view line, std::string_view token, Fault kind) {
  constexpr std::size_t kLongest = UINT32_MAX; // longer ones are shown cut
  return {static_cast<std::size_t>(token.data() - line.data()) + 1,
          static_cast<std::uint32_t>(std::min(token.size(), kLongest)), kind};
}

// Writes the byte value of every token from the scan position on to out;
// the count, or -1 at the first invalid token, which the scanner's token
// then holds. The hints keep the path of a valid token free of taken
// jumps: a line ends once, after many tokens.
long scanned_bytes(Scanner &s, char *out) {
  long count = 0;
  for (;;) {
    if (!take_next_token(s)) [[unlikely]]
      return count;
    int value = value_or_negative(s.token);
    if (value < 0) [[unlikely]]
      return -1;
    out[count++] = static_cast<char>(value);
  }
}

// A line of hex tokens apart by single separators, as dumphex writes them
// and most hand-written lines have them, taken in one pass over its bytes
// into out; -1 for any other line (leading or doubled separators, a token
// of any other byte, a value over FF), which goes to the scanner instead.
// For every line it takes it gives the scanner's bytes: its tokens are the
// scanner's, and none of them can make a comment or a label.
inline long plain_line_bytes(std::string_view line, char *out) {
  const char *at = line.data(), *end = at + line.size();
  long count = 0;
  // Two digits and a separator, as between the bytes of a dump line.
  for (; end - at > 2; at += 3) {
    int value = digit_of(at[0]) * 16 + digit_of(at[1]);
    if (value < 0 || !is_separator(static_cast<unsigned char>(at[2]))) break;
    out[count++] = static_cast<char>(value);
  }
  // One digit and a separator, as in hand-written lines of small values.
  for (; end - at > 1; at += 2) {
    int value = digit_of(at[0]);
    if (value < 0 || !is_separator(static_cast<unsigned char>(at[1]))) break;
    out[count++] = static_cast<char>(value);
  }
  // A last token of two digits or one, as one token on a line of its own.
  if (at == end) return count;
  if (end - at <= 2) {
    int value = end - at == 2 ? digit_of(at[0]) * 16 + digit_of(at[1])
                              : digit_of(at[0]);
    if (value >= 0) {
      out[count] = static_cast<char>(value);
      return count + 1;
    }
  }
  // Then token by token: leading zeros, at most two digits that count, and
  // one separator or the end of the line.
  while (at != end) {
    const char *start = at;
    while (at != end && *at == '0')
      ++at;
    int value = 0;
    for (int counted = 0; at != end; ++at) {
      int digit = digit_of(*at);
      if (digit < 0) break;
      if (++counted > 2) return -1; // a value over FF
      value = value * 16 + digit;
    }
    if (at == start) return -1; // no token where one must begin
    out[count++] = static_cast<char>(value);
    if (at == end) break;
    if (!is_separator(static_cast<unsigned char>(*at++))) return -1;
  }
  return count;
}

// Most a line of n characters can give: a token and a separator each.
std::size_t most_bytes(std::size_t n) {
  return (n + 1) / 2;
}

[[gnu::noinline]] LineFault scanned_line_bytes(std::string_view line,
                                               PendingBytes &pending) {
  // The scan runs on a local scanner that stays in registers: one that
  // lives elsewhere would have to be reloaded after every byte stored.
  Scanner s;
  start_scan(s, line);
  skip_separators(s);
  if (is_comment_mark(s.current)) return {};
  if (s.current == '/') skip_token(s); // the label token
  // Room only now: a long comment line takes none.
  long count = scanned_bytes(s, room_for(pending, most_bytes(line.size())));
  if (count >= 0) {
    pending.size += static_cast<std::size_t>(count);
    return {};
  }
  // The bytes before the invalid token are not kept: they are never written.
  int value = value_or_negative(s.token);
  return fault_at(line, s.token,
                  value == kValueOverFF ? Fault::value_over_ff
                                        : Fault::not_a_hex_digit);
}

} // namespace

int token_value(std::string_view token) {
  int value = value_or_negative(token);
  if (value >= 0 || value == kValueOverFF) return value;
  return kNotAHexDigit;
}

LineFault take_line_bytes(std::string_view line, PendingBytes &pending) {
  std::size_t n = line.size();
  // One token of two digits or one alone on its line, or an empty line.
  if (n - 1 < 2) {
    int value =
        n == 2 ? digit_of(line[0]) * 16 + digit_of(line[1]) : digit_of(line[0]);
    if (value >= 0) [[likely]] {
      *room_for(pending, 1) = static_cast<char>(value);
      ++pending.size;
      return {};
    }
  } else if (n == 0) {
    return {};
  } else if (digit_of(line[0]) >= 0) [[likely]] {
    // A line that begins with a hex digit may be plain.
    long count = plain_line_bytes(line, room_for(pending, most_bytes(n)));
    if (count >= 0) [[likely]] {
      pending.size += static_cast<std::size_t>(count);
      return {};
    }
  }
  return scanned_line_bytes(line, pending);
}

LineFault check_address_label(std::string_view line, std::uint64_t address) {
  Scanner s;
  start_scan(s, line);
  skip_separators(s);
  if (s.current != '/') return {};
  take_token(s);
  if (!is_address_label(s.token) || label_address(s.token) == address)
    return {};
  return fault_at(line, s.token, Fault::address_mismatch);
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
