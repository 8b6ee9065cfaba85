// The frame both programs run in: start-up screen, command line, usage text,
// announcement, the program's conversion, and every way a run can end.
#pragma once

#include "command_line.h"
#include "console.h"
#include "file_access.h"
#include "scanner.h"

#include <cstddef>
#include <string>
#include <string_view>

// What a run works with, handed to the conversion; closed at every end.
struct Run {
  std::string_view program; // its name, for lines on standard error
  Console console;
  Scanner scanner;
  OpenFile input;
  OpenFile output;
  std::string line; // a dump line, or a listing line gathered from chunks
};

// A conversion opens both files itself and returns the exit status of a run
// that ends without a stop.
using Conversion = int (*)(Run &run, const FileNames &names);

// What sets one program apart from the other.
struct Program {
  std::string_view name;                       // "dumphex"
  std::string_view description1, description2; // under the banner
  std::string_view usage1, usage3;             // the usage lines that differ
  std::size_t line_reserve; // taken before the first step, or the run ends
  bool takes_break;         // SIGINT sets the break flag
  Conversion convert;
};

// Runs the program on its arguments; returns the exit status, or ends the
// process by SIGINT after a break.
int run_program(const Program &program, int argc, char **argv);
