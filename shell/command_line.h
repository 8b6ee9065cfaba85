// The command line: two file names, taken with the token scanner from the
// arguments joined into one text.
#pragma once

#include "scanner.h"

#include <optional>
#include <string>
#include <string_view>

struct FileNames {
  std::string input, output;
};

// The arguments joined by single blanks, leading blanks removed.
std::string command_line_text(int argc, char **argv);
// Two file names, or nothing when the usage text is due.
std::optional<FileNames> split_command_line(Scanner &s, std::string_view line);
