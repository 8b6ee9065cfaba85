// Token scanner: cuts one text into runs of token characters. Callers read
// position, length and current character after each step and decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

constexpr int kNoCharacter = -1; // the current character of an empty text

struct Scanner {
  std::string_view text;      // the scanned text; owned by the caller
  std::size_t length = 0;     // set by start_scan, never updated
  std::size_t position = 1;   // 1-based; past length once the end is reached
  int current = kNoCharacter; // byte at position, kept once past the end
  // What the last take_token collected: a view into the scanned text, valid
  // while that text is.
  std::string_view token;
};

// A separator is any byte of code 34 or less; the empty character counts as
// one for skip_separators and stops take_token and skip_token.
constexpr int kLastSeparator = 34;
constexpr bool is_separator(int c) {
  return c <= kLastSeparator;
}

// The operations are defined here, inline: packhex runs them for every
// token of a listing, and a call each would cost more than the work. Each
// moves over a whole run at once, leaving the position and current
// character exactly where a step-by-step scan would: the end is tested
// right after each move and before the next read, so nothing past the text
// is read and the last character read stays current.
namespace scanner_detail {

inline int byte_at(const Scanner &s, std::size_t index) {
  return static_cast<unsigned char>(s.text.data()[index]);
}

// Moves to the first character from 0-based index i on whose class is not
// `separators`; when the run reaches the end, past the end, with the last
// character of the text current. One loop with two exits, so that a found
// character needs no second test of the index and no second read.
inline void move_past_run(Scanner &s, std::size_t i, bool separators) {
  for (; i < s.length; ++i) {
    int c = byte_at(s, i);
    if (is_separator(c) != separators) {
      s.position = i + 1;
      s.current = c;
      return;
    }
  }
  s.position = s.length + 1;
  s.current = byte_at(s, s.length - 1);
}

// Bit 7 of each of four bytes is set when that byte is a token character:
// adding 127 - 34 to its low seven bits reaches bit 7 exactly from 35 on,
// bytes of 128 or more have bit 7 already, and no byte carries into the
// next one.
inline std::uint32_t token_character_bits(std::uint32_t four) {
  constexpr std::uint32_t lows = 0x7F7F7F7F, highs = 0x80808080;
  constexpr std::uint32_t to_bit7 = (0x7F - kLastSeparator) * 0x01010101u;
  return (four | ((four & lows) + to_bit7)) & highs;
}

// The four bytes from 0-based index i, in the machine's byte order.
inline std::uint32_t four_bytes_at(const Scanner &s, std::size_t i) {
  std::uint32_t four;
  std::memcpy(&four, s.text.data() + i, sizeof four);
  return four;
}

// token_character_bits of a separator, two token characters and a
// separator; it reads the same in either byte order.
constexpr std::uint32_t kSeparatedPair = 0x00808000;

// Moves past the token that starts at the current character (a token
// character); returns the 0-based index where it started.
inline std::size_t pass_token(Scanner &s) {
  std::size_t start = s.position - 1;
  move_past_run(s, s.position, false);
  return start;
}

} // namespace scanner_detail

inline void start_scan(Scanner &s, std::string_view text) {
  s.text = text;
  s.length = text.size();
  s.position = 1;
  s.current = text.empty() ? kNoCharacter : scanner_detail::byte_at(s, 0);
}

inline void skip_separators(Scanner &s) {
  if (!is_separator(s.current)) return;
  if (s.position >= s.length) {
    ++s.position; // one step, and nothing left to read
    return;
  }
  scanner_detail::move_past_run(s, s.position, true);
}

inline void take_token(Scanner &s) {
  // The views are cut directly: their bounds hold by construction.
  if (is_separator(s.current)) {
    s.token = {};
  } else if (s.position > s.length) {
    // Past the end the kept last character is taken once more.
    s.token = {s.text.data() + s.length - 1, 1};
    ++s.position;
  } else {
    std::size_t start = scanner_detail::pass_token(s);
    s.token = {s.text.data() + start, s.position - 1 - start};
  }
}

inline void skip_token(Scanner &s) {
  if (is_separator(s.current)) return;
  if (s.position > s.length)
    ++s.position;
  else
    scanner_detail::pass_token(s);
}

// True once the scan has run past the end of the text.
inline bool past_end(const Scanner &s) {
  return s.position > s.length;
}

// Skip separators, then, unless the scan has run past the end, take token:
// true when it took one. The state it leaves is exactly theirs, in one pass
// over the characters, since packhex runs it for every token.
inline bool take_next_token(Scanner &s) {
  using namespace scanner_detail;
  if (s.position > s.length) {
    if (is_separator(s.current)) ++s.position; // skip separators' one step
    return false;
  }
  std::size_t i = s.position - 1; // the current character's index
  // A separator, a token of two characters and a separator, as between the
  // bytes of a dump line, take one test of four bytes.
  if (i + 3 < s.length &&
      token_character_bits(four_bytes_at(s, i)) == kSeparatedPair) [[likely]] {
    s.token = {s.text.data() + i + 1, 2};
    s.position = i + 4;
    s.current = byte_at(s, i + 3);
    return true;
  }
  if (is_separator(s.current)) {
    do
      ++i;
    while (i < s.length && is_separator(byte_at(s, i)));
    if (i == s.length) {
      s.position = s.length + 1;
      s.current = byte_at(s, s.length - 1); // the last separator
      return false;
    }
  }
  std::size_t start = i;
  do
    ++i;
  while (i < s.length && !is_separator(byte_at(s, i)));
  s.token = {s.text.data() + start, i - start};
  s.position = i + 1;
  s.current = byte_at(s, i < s.length ? i : s.length - 1);
  return true;
}
