// Whole dump lines of whole records, without a label: the 48 characters of
// the tokens and the line end, for one line or a piece of many, so that
// the line-by-line dump and a buffered one write the same text.
#pragma once

#include <cstddef>
#include <string_view>

// The lines of `count` records of 16 bytes each, one after another from
// `records`, at out: each its tokens and then `line_end`. Gives the number
// of characters written, count * (48 + line_end.size()).
std::size_t put_plain_lines(const unsigned char *records, std::size_t count,
                            std::string_view line_end, char *out);
