// Lines of one token of one or two hex digits, a byte a line as in a column
// of bytes: the commonest short line, so told apart before the line rule
// at the cost of a few instructions. For every such line this gives what
// take_line_bytes gives; any other line goes to it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Hex digit values by byte code, and a value so far below zero for any
// other byte that two of them make a negative sum.
constexpr int kNotColumnDigit = -256;
constexpr auto kColumnDigit = [] {
  std::array<short, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] =
        static_cast<short>(c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                  : kNotColumnDigit);
  return table;
}();

inline int column_digit(char c) {
  return kColumnDigit[static_cast<unsigned char>(c)];
}

// The byte of a line of one token of two hex digits or one, or a value
// below zero for any other line.
inline int column_line_value(std::string_view line) {
  if (line.size() == 2)
    return column_digit(line[0]) * 16 + column_digit(line[1]);
  if (line.size() == 1) return column_digit(line[0]);
  return -1;
}
