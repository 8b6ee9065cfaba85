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
constexpr bool is_separator(int c) {
  return c <= 34;
}

void start_scan(Scanner &s, std::string_view text);
void skip_separators(Scanner &s);
void take_token(Scanner &s);
void skip_token(Scanner &s);

// True once the scan has run past the end of the text.
inline bool past_end(const Scanner &s) {
  return s.position > s.length;
}
