// Hex digits: written in upper case by both programs (dump lines, address
// labels, bytes shown as \xNN), read in either case.
#pragma once

#include <array>
#include <cstddef>

// The digit of each value 0 to 15.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// What hex_digit_value gives for a byte that is no hex digit. It lies so far
// below zero that two digits make a value below zero whenever either is
// none: 16 * kNoHexDigit + 15 and 16 * 15 + kNoHexDigit are both below zero,
// so a token of two characters takes one sum and one test of its sign.
constexpr int kNoHexDigit = -256;

namespace hex_digits_detail {
// Digit values by byte code: packhex looks up every character of a listing.
// The one digit rule of both programs: every other table of digits is made
// from it.
inline constexpr std::array<short, 256> kValues = [] {
  std::array<short, 256> values{};
  for (int c = 0; c < 256; ++c)
    values[static_cast<std::size_t>(c)] =
        static_cast<short>(c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                  : kNoHexDigit);
  return values;
}();
} // namespace hex_digits_detail

// The value of a hex digit of either case ("0" to "9", "A" to "F", "a" to
// "f"), or kNoHexDigit for any other byte.
constexpr int hex_digit_value(char ch) {
  return hex_digits_detail::kValues[static_cast<unsigned char>(ch)];
}
