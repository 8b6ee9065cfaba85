// The frame both programs run in: start-up screen, command line, usage text,
// announcement, the program's conversion, and every way a run can end.
#pragma once

#include "command_line.h"
#include "console.h"
#include "shown_text.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// What a run works with, handed to the conversion, which opens and closes
// its files itself.
struct Run {
  std::string_view program; // its name, for lines on standard error
  Console console;
  Settings settings;
  std::string line;   // a dump line, or a listing line gathered from chunks
  NameRoom name_room; // for every name shown (shown_text.h)
};

// A conversion returns the exit status of a run that ends without a stop.
using Conversion = int (*)(Run &run, const FileNames &names);

// What sets one program apart from the other.
struct Program {
  std::string_view name;                         // "dumphex"
  std::string_view description1, description2;   // under the banner
  std::string_view usage1, usage3;               // the usage lines that differ
  std::span<const option> options;               // its own long options
  std::span<const std::string_view> option_help; // their lines in --help
  std::size_t line_reserve; // taken before the first step, or the run ends
  bool takes_break;         // SIGINT, SIGTERM and SIGHUP set the break flag
  Conversion convert;
};

// Runs the program on its arguments; returns the exit status, or ends the
// process by the signal of a break.
int run_program(const Program &program, int argc, char **argv);
