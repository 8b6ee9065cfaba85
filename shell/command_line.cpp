// The command-line rule: a first name, separators, a second name, and at
// most one separator after it.
#include "command_line.h"

std::string command_line_text(int argc, char **argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::optional<FileNames> split_command_line(Scanner &s, std::string_view line) {
  if (line.empty()) return std::nullopt;
  start_scan(s, line);
  take_token(s);
  FileNames names{std::string(s.token), {}};
  skip_separators(s);
  if (past_end(s)) return std::nullopt;
  take_token(s);
  names.output = s.token;
  // One separator may follow the second name, nothing more.
  if (s.position < s.length) return std::nullopt;
  return names;
}
