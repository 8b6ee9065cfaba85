// The frame both programs run in: start-up screen, the answer to the command
// line, announcement, the program's conversion, and every way a run ends.
#pragma once

#include "command_line.h"
#include "console.h"
#include "language.h"
#include "screen_texts.h"
#include "shown_text.h"
#include "stop.h"

#include <cstddef>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What a run works with, handed to the conversion, which opens and closes
// its files itself.
struct Run {
  std::string_view program; // its name, for lines on standard error
  Language language = Language::russian; // of the screen, chosen at start
  Console console;
  bool quiet = false;     // -q
  std::string line;       // a dump line, or a listing line gathered from chunks
  NameBuffer name_buffer; // for every name shown (shown_text.h)
};

// A conversion, with the settings of its program's own options, returns the
// exit status of a run that ends without a stop.
template <typename Settings>
using Conversion = int (*)(Run &run, const Settings &settings,
                           const FileNames &names);

// A program's own words on the screen, in one language.
struct ProgramTexts {
  std::string_view description1, description2; // under the banner
  std::string_view usage_format; // "Формат: DUMPHEX filename1 filename2"
  std::string_view usage_input;  // the line that says what filename1 holds
};

// What sets one program apart from the other, besides its options.
struct Program {
  std::string_view name; // "dumphex"
  ProgramTexts russian, english;
  std::span<const OptionEntry> options; // its table's, in --help's order
  std::size_t line_reserve; // taken before the first step, or the run ends
};

// The steps of run_program, in its order.
// The standard descriptors, the signals, the line's room: the exit status
// of a run that cannot start, or none.
std::optional<int> start_run(Run &run, const Program &program,
                             const CommandLine &command);
// Help, version or a usage problem, and its exit status; or the screen
// before a conversion and the names for it, and none.
std::optional<int> answer_request(Run &run, const Program &program,
                                  const CommandLine &command, FileNames &names);
// The report of a stop, and the exit status it gives.
int report_stop(Run &run, const Stop &stop);
int report_out_of_memory(Run &run);
// Ends the screen's line for the prompt; ends the process if a break ended
// the run, else returns the status.
int end_run(Run &run, int status);

// Runs the program on its command line, read by the program; returns the
// exit status, or ends the process by the signal of a break. This is the
// one place where a stop is caught.
template <typename Settings>
int run_program(const Program &program, const CommandLine &command,
                Conversion<Settings> convert, const Settings &settings) {
  Run run;
  if (std::optional<int> status = start_run(run, program, command))
    return *status;
  FileNames names; // they outlive a stop, which may show them
  int status;
  try {
    std::optional<int> answered = answer_request(run, program, command, names);
    status = answered ? *answered : convert(run, settings, names);
  } catch (const Stop &stop) {
    status = report_stop(run, stop);
  } catch (const std::bad_alloc &) {
    status = report_out_of_memory(run);
  }
  return end_run(run, status);
}
