// The console: print items with the 80-column wrap rule, number text, end
// line and clear screen, written as UTF-8 to standard output. Never fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr int kLineWidth = 80;

struct Console {
  int fd = 1;     // standard output
  int column = 1; // column of the next character, 1-based
};

void clear_screen(Console &c);
// A pending break (see break_key.h) stops the run instead of printing.
void print_item(Console &c, std::string_view text);
void print_number(Console &c, long long n);
void end_line(Console &c);

// Sign place ("-" or blank), decimal digits, one blank.
std::string number_text(long long n);

// Bytes taken by the character at text[i]: a whole valid UTF-8 sequence, or
// one byte when it is not part of one.
std::size_t character_bytes(std::string_view text, std::size_t i);
std::size_t character_count(std::string_view text);
