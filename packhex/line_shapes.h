// Conversions of one listing line of a common shape to its bytes, each of
// one signature: the line holds no line end; the bytes go to out, which
// has room for way_room(line.size()) bytes (fast_ways.h); the count comes
// back, or kNotTaken for a line of any other shape (out's bytes then
// undefined). For every line it takes, each gives the bytes that the rule
// (line_bytes_by_rule) gives. The fast ways run them line by line.
#pragma once

#include "scanner.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// What a conversion gives for a line it does not take.
constexpr long kNotTaken = -1;

// Hex tokens apart by single separators, as dumphex writes them and most
// hand-written lines have them: each of any number of leading zeros and at
// most two digits that count; also when a comment after them ends the
// line. None of its tokens can make a label.
long single_spaced_bytes(std::string_view line, char *out);

// Tokens all as wide as the first, leading zeros and two digits each
// (0041, 000000AB), one separator apart: taken a fixed stride apart, so
// that no load waits on the token before.
long fixed_width_bytes(std::string_view line, char *out);

// Any other line of hex tokens through the scanner: leading and doubled
// separators, a label token first (as dumphex --addresses writes it, which
// is passed over as the rule passes it over), a comment after the bytes.
// A line whose first token begins with any other byte (a comment line, an
// invalid token) is not taken.
long scanned_bytes(std::string_view line, char *out);

namespace scanned_detail {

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

} // namespace scanned_detail

// take_next_token of the scanner in one pass over the characters, where a
// separator, a token of two characters and a separator, as between the
// bytes of a dump line, take one test of four bytes. It must leave exactly
// the state that take_next_token leaves: Scanner.WordTestIsTakeNextToken
// (tests/unit/scanner_test.cpp) compares the two after every mix of the
// scanner's operations on every short text of the edges of the classes.
inline bool take_next_token_by_words(Scanner &s) {
  using namespace scanned_detail;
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
