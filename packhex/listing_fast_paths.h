// Fast paths of the listing rule (listing_line.h): the lines that most
// listings are made of, taken in fewer steps than the rule takes them. None
// of them is needed. Each must give, for every line it takes, exactly the
// bytes that the rule gives, and it leaves every other line (a comment
// line, a line with an invalid token) to the rule, which alone reports
// faults. A comment after valid tokens does not send a line to the rule:
// every line of dumphex --ascii has one. The FastPaths tests
// (tests/unit/listing_test.cpp) hold them to that against the rule on every
// short line of the edges of each class and on every token of one or two bytes,
// and the listing fuzzer compares packhex with the model of tests/model on any
// input.
#pragma once

#include "pending_bytes.h"
#include "scanner.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Appends the bytes of the line to the pending bytes and gives true when a
// fast path takes it; false, with nothing appended, for a line that is left
// to the rule. It runs for every line of a listing.
bool take_line_fast(std::string_view line, PendingBytes &pending);

namespace fast_path_detail {

// Bit 7 of each of four bytes is set when that byte is a token character:
// adding 127 - 34 to its low seven bits reaches bit 7 exactly from 35 on,
// bytes of 128 or more have bit 7 already, and no byte carries into the
// next one.
inline std::uint32_t token_character_bits(std::uint32_t four) {
  constexpr std::uint32_t lows = 0x7F7F7F7F, highs = 0x80808080;
  constexpr std::uint32_t to_bit7 = (0x7F - kLastSeparator) * 0x01010101u;
  return (four | ((four & lows) + to_bit7)) & highs;
}

// token_character_bits of a separator, two token characters and a
// separator; it reads the same in either byte order.
constexpr std::uint32_t kSeparatedPair = 0x00808000;

inline int byte_at(const Scanner &s, std::size_t index) {
  return static_cast<unsigned char>(s.text[index]);
}

// The four bytes from 0-based index i, in the machine's byte order.
inline std::uint32_t four_bytes_at(const Scanner &s, std::size_t i) {
  std::uint32_t four;
  std::memcpy(&four, s.text.data() + i, sizeof four);
  return four;
}

} // namespace fast_path_detail

// take_next_token of the scanner in one pass over the characters, where a
// separator, a token of two characters and a separator, as between the
// bytes of a dump line, take one test of four bytes. It must leave exactly
// the state that take_next_token leaves: Scanner.WordTestIsTakeNextToken
// (tests/unit/scanner_test.cpp) compares the two after every mix of the
// scanner's operations on every short text of the edges of the classes.
inline bool take_next_token_by_words(Scanner &s) {
  using namespace fast_path_detail;
  if (s.position > s.length) {
    if (is_separator(s.current)) ++s.position; // skip separators' one step
    return false;
  }
  std::size_t i = s.position - 1; // the current character's index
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
