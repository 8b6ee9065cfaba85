// Line shapes: a pass over the characters for each, with the decision of
// the line made at its first character that does not fit.
#include "line_shapes.h"

#include "hex_digits.h"

#include <bit>
#include <cstdint>

namespace {

bool separates(char c) {
  return is_separator(static_cast<unsigned char>(c));
}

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
// (kNoHexDigit).
inline int value_or_negative(std::string_view token) {
  if (token.size() == 2) [[likely]]
    return hex_digit_value(token[0]) * 16 + hex_digit_value(token[1]);
  if (token.size() == 1) return hex_digit_value(token[0]);
  return long_token_value(token);
}

} // namespace

long single_spaced_bytes(std::string_view line, char *out) {
  const char *at = line.data(), *end = at + line.size();
  long count = 0;
  // Two digits and a separator, as between the bytes of a dump line.
  for (; end - at > 2; at += 3) {
    int value = hex_digit_value(at[0]) * 16 + hex_digit_value(at[1]);
    if (value < 0 || !separates(at[2])) break;
    out[count++] = static_cast<char>(value);
  }
  // One digit and a separator, as in hand-written lines of small values.
  for (; end - at > 1; at += 2) {
    int value = hex_digit_value(at[0]);
    if (value < 0 || !separates(at[1])) break;
    out[count++] = static_cast<char>(value);
  }
  if (at == end) return count;
  // A comment after the tokens, as the text of dumphex --ascii: the
  // separators that fill out a short line, then ";". The loops above leave
  // `at` after a separator or at the line's start.
  for (const char *mark = at; mark != end; ++mark)
    if (!separates(*mark)) {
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
      if (++counted > 2) return kNotTaken; // a value over FF
      value = value * 16 + digit;
    }
    if (at == start) return kNotTaken; // no token where one must begin
    out[count++] = static_cast<char>(value);
    if (at == end) break;
    if (!separates(*at++)) return kNotTaken;
  }
  return count;
}

long fixed_width_bytes(std::string_view line, char *out) {
  const auto *at = reinterpret_cast<const unsigned char *>(line.data());
  const std::size_t n = line.size();
  std::size_t width = 0;
  while (width < n && !is_separator(at[width]))
    ++width;
  if (width < 3 || width > 10) return kNotTaken; // zeros: one to eight
  const std::size_t stride = width + 1, zeros = width - 2;
  const std::size_t count = (n + 1) / stride;
  if (count * stride != n && count * stride != n + 1) return kNotTaken;
  const std::uint64_t mask = ~std::uint64_t{0} >> (64 - 8 * zeros);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char *token = at + i * stride;
    // Eight bytes hold the zeros where the line holds eight more.
    if (token + 8 <= at + n) {
      std::uint64_t word;
      std::memcpy(&word, token, 8);
      if (((word ^ 0x3030303030303030) & mask) != 0 ||
          std::endian::native != std::endian::little)
        for (std::size_t z = 0; z < zeros; ++z)
          if (token[z] != '0') return kNotTaken;
    } else {
      for (std::size_t z = 0; z < zeros; ++z)
        if (token[z] != '0') return kNotTaken;
    }
    int value = hex_digit_value(static_cast<char>(token[zeros])) * 16 +
                hex_digit_value(static_cast<char>(token[zeros + 1]));
    bool separated = i + 1 == count && count * stride != n
                         ? true
                         : is_separator(token[width]);
    if (value < 0 || !separated) return kNotTaken;
    out[i] = static_cast<char>(value);
  }
  return static_cast<long>(count);
}

long scanned_bytes(std::string_view line, char *out) {
  // The scan runs on a local scanner that stays in registers: one that
  // lives elsewhere would have to be reloaded after every byte stored.
  Scanner s;
  start_scan(s, line);
  skip_separators(s);
  if (s.current == '/') {
    skip_token(s); // the label token
  } else if (hex_digit_value(static_cast<char>(s.current)) < 0) {
    // Separators only give no byte; any other line is the rule's.
    return s.position > s.length ? 0 : kNotTaken;
  }
  long count = 0;
  // The hints keep the path of a valid token free of taken jumps: a line
  // ends once, after many tokens.
  for (;;) {
    if (!take_next_token_by_words(s)) [[unlikely]]
      return count;
    int value = value_or_negative(s.token);
    if (value < 0) [[unlikely]] // a comment after the bytes, or the rule's
      return s.token[0] == ';' ? count : kNotTaken;
    out[count++] = static_cast<char>(value);
  }
}
