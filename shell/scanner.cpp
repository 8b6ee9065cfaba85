// Token scanner operations. Each moves over a whole run at once, leaving the
// position and current character exactly where a step-by-step scan would:
// the end is tested right after each move and before the next read, so
// nothing past the text is read and the last character read stays current.
#include "scanner.h"

namespace {

int byte_at(const Scanner &s, std::size_t index) {
  return static_cast<unsigned char>(s.text[index]);
}

// The 0-based index of the first character from `from` on whose class is
// not `separators`, or the length when the run reaches the end.
std::size_t end_of_run(const Scanner &s, std::size_t from, bool separators) {
  while (from < s.length && is_separator(byte_at(s, from)) == separators)
    ++from;
  return from;
}

// Moves to 0-based index i, which lies past the current position; past the
// end, the last character of the text stays current.
void move_to(Scanner &s, std::size_t i) {
  if (i < s.length) {
    s.position = i + 1;
    s.current = byte_at(s, i);
  } else {
    s.position = s.length + 1;
    s.current = byte_at(s, s.length - 1);
  }
}

// Moves past the token that starts at the current character (a token
// character); returns the 0-based index where it started.
std::size_t pass_token(Scanner &s) {
  std::size_t start = s.position - 1;
  move_to(s, end_of_run(s, s.position, false));
  return start;
}

} // namespace

void start_scan(Scanner &s, std::string_view text) {
  s.text = text;
  s.length = text.size();
  s.position = 1;
  s.current = text.empty() ? kNoCharacter : byte_at(s, 0);
}

void skip_separators(Scanner &s) {
  if (!is_separator(s.current)) return;
  if (s.position >= s.length) {
    ++s.position; // one step, and nothing left to read
    return;
  }
  move_to(s, end_of_run(s, s.position, true));
}

void take_token(Scanner &s) {
  if (is_separator(s.current)) {
    s.token = {};
  } else if (s.position > s.length) {
    // Past the end the kept last character is taken once more.
    s.token = s.text.substr(s.length - 1, 1);
    ++s.position;
  } else {
    std::size_t start = pass_token(s);
    s.token = s.text.substr(start, s.position - 1 - start);
  }
}

void skip_token(Scanner &s) {
  if (is_separator(s.current)) return;
  if (s.position > s.length)
    ++s.position;
  else
    pass_token(s);
}
