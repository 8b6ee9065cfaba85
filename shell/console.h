// The console: print items with the 80-column wrap rule, number text, end
// line and clear screen, written as UTF-8 to standard output. Never fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr int kLineWidth = 80;

struct Console {
  int fd = 1;        // standard output
  int errors_fd = 2; // standard error, for the lines of diagnostic.h

  int column = 1;        // column of the next character, 1-based
  bool terminal = false; // fd is a terminal: what only people see may differ
};

// Clears a terminal that takes escape sequences (TERM set and not "dumb");
// writes nothing into a pipe or a file.
void clear_screen(Console &c);
// A pending break (see break_key.h) stops the run instead of printing.
void print_item(Console &c, std::string_view text);
void print_number(Console &c, long long n);
void end_line(Console &c);

// True when the screen is a terminal whose line has not been ended: before
// the program ends, the line is ended, so the prompt starts on its own.
inline bool line_open_on_terminal(const Console &c) {
  return c.terminal && c.column != 1;
}

// A file name as it may be shown: control characters (codes 0 to 31) as
// "?", and on a terminal also DEL, C1 controls and bytes outside UTF-8, so
// that no name can drive the terminal. Each "?" is one character.
std::string shown_name(std::string_view name, bool terminal);

// Writes all of bytes to fd, going on after EINTR and short writes; errors
// are ignored: the screen never fails a run.
void write_ignoring_errors(int fd, std::string_view bytes);

// Sign place ("-" or blank), decimal digits, one blank.
std::string number_text(long long n);

// Bytes taken by the character at text[i]: a whole valid UTF-8 sequence, or
// one byte when it is not part of one.
std::size_t character_bytes(std::string_view text, std::size_t i);
std::size_t character_count(std::string_view text);
