// The console: print items with the 80-column wrap rule, number text, end
// line and clear screen, written as UTF-8 to standard output. A screen
// that cannot be written never fails a run; a break stops it (a print item
// raises it).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

constexpr int kLineWidth = 80;

struct Console {
  int fd = 1;        // standard output
  int errors_fd = 2; // standard error, for the lines of diagnostic.h

  int column = 1;        // column of the next character, 1-based
  bool terminal = false; // fd is a terminal: what only people see may differ
  // Nothing is written to the screen (-q, or the screen is the output
  // file), or to standard error (it is the output file). A break still
  // takes effect where the screen would have been written.
  bool silent = false;
  bool errors_silent = false;
};

// Clears a terminal that takes escape sequences (TERM set and not "dumb");
// writes nothing into a pipe or a file.
void clear_screen(Console &c);
// A pending break (see break_key.h) stops the run instead of printing.
void print_item(Console &c, std::string_view text);
void print_number(Console &c, long long n);
// A break that is pending when its write begins, or comes while the write
// waits, ends the run here too: a screen that does not take the line end
// must not keep a stopped run alive.
void end_line(Console &c);

// True when the screen is a terminal whose line has not been ended: before
// the program ends, the line is ended, so the prompt starts on its own.
inline bool line_open_on_terminal(const Console &c) {
  return c.terminal && c.column != 1; // a silent screen stays at column 1
}

// Sign place ("-" or blank), decimal digits, one blank: written into buffer,
// which it fills from the end.
using NumberBuffer = std::array<char, 24>;
std::string_view number_text(long long n, NumberBuffer &buffer);
// The digits alone.
std::string_view decimal_digits(unsigned long long n, NumberBuffer &buffer);
