// The frame both programs run in: start-up screen, command line, usage text,
// announcement, the conversion, and every way a run can end.
#pragma once

#include "console.h"
#include "file_access.h"
#include "scanner.h"

#include <optional>
#include <string>
#include <string_view>

// Everything a run uses, passed to the conversion; closed at every end.
struct Run {
  Console console;
  Scanner scanner;
  OpenFile input;
  OpenFile output;
  std::string line;  // a dump line or a listing line
  std::string block; // packhex's block buffer
};

// Returns the exit status: kExitSuccess or kExitInvalidInput.
using Conversion = int (*)(Run &run, const std::string &input_name,
                           const std::string &output_name);

struct Program {
  std::string_view description1, description2; // the two description lines
  std::string_view usage1, usage3;             // the usage lines that differ
  Conversion convert;
  bool takes_break; // packhex handles SIGINT itself
};

struct FileNames {
  std::string input, output;
};

// The arguments joined by single blanks, leading blanks removed.
std::string command_line_text(int argc, char **argv);
// Two file names, or nothing when the usage text is due.
std::optional<FileNames> split_command_line(Scanner &s, std::string_view line);

int run_program(const Program &program, int argc, char **argv);
