// Token scanner: cuts one text into runs of token characters. Callers read
// position, length and current character after each step and decide.
#pragma once

#include <cstddef>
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
  if (is_separator(s.current)) {
    s.token = {};
    return;
  }
  // The view is cut directly: its bounds hold by construction.
  std::size_t start = scanner_detail::pass_token(s);
  s.token = {s.text.data() + start, s.position - 1 - start};
}

inline void skip_token(Scanner &s) {
  if (!is_separator(s.current)) scanner_detail::pass_token(s);
}

// Skip separators, then, unless the scan has run past the end, take token:
// true when it took one, false at the end of the text.
inline bool take_next_token(Scanner &s) {
  skip_separators(s);
  if (s.position > s.length) return false;
  take_token(s);
  return true;
}
