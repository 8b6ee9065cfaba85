// Token scanner operations. Every step tests the end right after moving the
// position and before reading, so nothing past the text is ever read.
#include "scanner.h"

namespace {

// Moves one step on; the current character is renewed only inside the text.
bool advance(Scanner &s) {
  ++s.position;
  if (s.position > s.length) return false;
  s.current = static_cast<unsigned char>(s.text[s.position - 1]);
  return true;
}

} // namespace

void start_scan(Scanner &s, std::string_view text) {
  s.text = text;
  s.length = text.size();
  s.position = 1;
  s.current = text.empty() ? kNoCharacter : static_cast<unsigned char>(text[0]);
}

void skip_separators(Scanner &s) {
  while (is_separator(s.current) && advance(s)) {
  }
}

void take_token(Scanner &s) {
  s.token.clear();
  while (!is_separator(s.current)) {
    s.token.push_back(static_cast<char>(s.current));
    if (!advance(s)) break;
  }
}

void skip_token(Scanner &s) {
  while (!is_separator(s.current) && advance(s)) {
  }
}
