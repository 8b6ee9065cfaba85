// The command line: two file names, or one of the options --help and
// --version alone.
#pragma once

#include "scanner.h"

#include <string>
#include <string_view>

struct FileNames {
  std::string input, output;
};

enum class Request { convert, help, version, usage };

struct CommandLine {
  Request request;
  FileNames names; // for Request::convert
};

// Exactly two arguments are the two names, byte for byte. Any other number
// is joined by single blanks, leading blanks removed, and cut by the token
// scanner: a first name, separators, a second name, at most one separator.
CommandLine read_command_line(Scanner &s, int argc, char **argv);
