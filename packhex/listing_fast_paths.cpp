// The fast paths of the listing rule, tried in turn from the cheapest: a
// line of one token of one or two characters, a line of tokens apart by
// single separators, and every other line through the scanner. Each leaves
// what it does not take to the next one, the last to the rule.
#include "listing_fast_paths.h"

#include "hex_digits.h"

#include <cstdint>

namespace {

// Tokens of three characters or more: leading zeros, a value over FF or no
// hex digits. They are rare, so this stays out of the token loop.
[[gnu::cold]] int long_token_value(std::string_view token) {
  int value = 0;
  for (char ch : token) {
    int digit = hex_digit_value(ch);
    if (digit < 0) return -1;
    // Past FF the value only has to stay past it: any digit may follow.
    if (value <= 0xFF) value = value * 16 + digit;
  }
  return value <= 0xFF ? value : -1;
}

// The byte value of a token (never empty) where the rule gives one, else a
// value below zero. One or two digits, as in every dump line, take no loop:
// the value cannot pass FF, and its sign tells a byte from an invalid token
// (kNoHexDigit). Inline, as it runs for every token of a listing. It must
// give the rule's byte for every token: FastPaths.EveryTokenOfOneOrTwoBytes
// and FastPaths.EveryShortLine hold it to that.
inline int value_or_negative(std::string_view token) {
  if (token.size() == 2) [[likely]]
    return hex_digit_value(token[0]) * 16 + hex_digit_value(token[1]);
  if (token.size() == 1) return hex_digit_value(token[0]);
  return long_token_value(token);
}

// Writes the byte value of every token from the scan position on to out,
// up to a token that begins with ";" and starts a comment after them; the
// count, or -1 at the first other token that gives none. The hints keep the
// path of a valid token free of taken jumps: a line ends once, after many
// tokens.
long scanned_bytes(Scanner &s, char *out) {
  long count = 0;
  for (;;) {
    if (!take_next_token_by_words(s)) [[unlikely]]
      return count;
    int value = value_or_negative(s.token);
    if (value < 0) [[unlikely]]
      return s.token[0] == ';' ? count : -1; // a comment after the bytes
    out[count++] = static_cast<char>(value);
  }
}

// A line of hex tokens apart by single separators, as dumphex writes them
// and most hand-written lines have them, taken in one pass over its bytes
// into out, also when such tokens end with a comment after them; -1 for
// any other line (leading or doubled separators, a token of any other
// byte, a value over FF). None of its tokens can make a label. It must give the
// rule's bytes for every line it takes: FastPaths.EveryShortLine and
// FastPaths.EveryTokenOfOneOrTwoBytes hold it to that.
inline long plain_line_bytes(std::string_view line, char *out) {
  const char *at = line.data(), *end = at + line.size();
  long count = 0;
  // Two digits and a separator, as between the bytes of a dump line.
  for (; end - at > 2; at += 3) {
    int value = hex_digit_value(at[0]) * 16 + hex_digit_value(at[1]);
    if (value < 0 || !is_separator(static_cast<unsigned char>(at[2]))) break;
    out[count++] = static_cast<char>(value);
  }
  // One digit and a separator, as in hand-written lines of small values.
  for (; end - at > 1; at += 2) {
    int value = hex_digit_value(at[0]);
    if (value < 0 || !is_separator(static_cast<unsigned char>(at[1]))) break;
    out[count++] = static_cast<char>(value);
  }
  if (at == end) return count;
  // A comment after the tokens, as the text column of dumphex --ascii: the
  // separators that fill out a short line, then ";". The loops above leave
  // `at` after a separator or at the line's start, which is a digit here.
  for (const char *mark = at; mark != end; ++mark)
    if (!is_separator(static_cast<unsigned char>(*mark))) {
      if (*mark == ';' && at != line.data()) return count;
      break;
    }
  // A last token of two digits or one, as one token on a line of its own.
  if (end - at <= 2) {
    int value = end - at == 2
                    ? hex_digit_value(at[0]) * 16 + hex_digit_value(at[1])
                    : hex_digit_value(at[0]);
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
      int digit = hex_digit_value(*at);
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

// A line of one token of two digits or one, as in a listing of one byte a
// line. It must give the rule's byte: FastPaths.EveryTokenOfOneOrTwoBytes
// holds it to that.
inline bool take_one_token_line(std::string_view line, PendingBytes &pending) {
  int value = line.size() == 2
                  ? hex_digit_value(line[0]) * 16 + hex_digit_value(line[1])
                  : hex_digit_value(line[0]);
  if (value < 0) return false;
  *room_for(pending, 1) = static_cast<char>(value);
  ++pending.size;
  return true;
}

inline bool take_plain_line(std::string_view line, PendingBytes &pending) {
  long count =
      plain_line_bytes(line, room_for(pending, most_bytes(line.size())));
  if (count < 0) return false;
  pending.size += static_cast<std::size_t>(count);
  return true;
}

// Every other line through the scanner: separators only, leading and
// doubled separators, a label token first (as dumphex --addresses writes
// it), which is passed over as the rule passes it over, and a comment after
// the bytes. A line whose first
// token begins with any other byte (a comment line, an invalid token) is
// left to the rule before room is made: a long comment line takes none.
// It must give the rule's bytes for every line it takes:
// FastPaths.EveryShortLine holds it to that.
[[gnu::noinline]] bool take_scanned_line(std::string_view line,
                                         PendingBytes &pending) {
  // The scan runs on a local scanner that stays in registers: one that
  // lives elsewhere would have to be reloaded after every byte stored.
  Scanner s;
  start_scan(s, line);
  skip_separators(s);
  if (s.current == '/') {
    skip_token(s); // the label token
  } else if (hex_digit_value(static_cast<char>(s.current)) < 0) {
    // Separators only give no byte; any other line is the rule's.
    return s.position > s.length;
  }
  long count = scanned_bytes(s, room_for(pending, most_bytes(line.size())));
  if (count < 0) return false;
  pending.size += static_cast<std::size_t>(count);
  return true;
}

} // namespace

bool take_line_fast(std::string_view line, PendingBytes &pending) {
  std::size_t n = line.size();
  if (n == 1 || n == 2) {
    if (take_one_token_line(line, pending)) [[likely]]
      return true;
  } else if (n == 0) {
    return true; // an empty line gives nothing
  } else if (hex_digit_value(line[0]) >= 0) [[likely]] {
    // A line that begins with a hex digit may be plain.
    if (take_plain_line(line, pending)) [[likely]]
      return true;
  }
  return take_scanned_line(line, pending);
}
