// The command-line rules.
#include "command_line.h"

#include <optional>

namespace {

Request option(std::string_view arg) {
  if (arg == "--help" || arg == "-h") return Request::help;
  if (arg == "--version" || arg == "-V") return Request::version;
  return Request::usage;
}

std::string joined(int argc, char **argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::optional<FileNames> two_names(Scanner &s, std::string_view line) {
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

} // namespace

CommandLine read_command_line(Scanner &s, int argc, char **argv) {
  if (argc == 3) return {Request::convert, {argv[1], argv[2]}};
  if (argc == 2 && option(argv[1]) != Request::usage)
    return {option(argv[1]), {}};
  std::string line = joined(argc, argv);
  if (std::optional<FileNames> names = two_names(s, line))
    return {Request::convert, std::move(*names)};
  return {Request::usage, {}};
}
