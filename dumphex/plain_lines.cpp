// Plain lines: the tokens of all records at the lines' stride first, then
// the line ends into the gaps.
#include "plain_lines.h"

#include "hex_tokens.h"

std::size_t put_plain_lines(const unsigned char *records, std::size_t count,
                            std::string_view line_end, char *out) {
  const std::size_t stride = kTokenRunLength + line_end.size();
  put_record_tokens(records, count, out, stride);
  // A character at a time: a line end is one or two, and a call to copy
  // them would cost more than the tokens.
  for (std::size_t r = 0; r < count; ++r) {
    char *at = out + r * stride + kTokenRunLength;
    for (char c : line_end)
      *at++ = c;
  }
  return count * stride;
}
