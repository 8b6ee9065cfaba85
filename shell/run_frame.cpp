// The steps of the run frame shared by dumphex and packhex: the screens,
// and a stop turned into the error report and an exit status.
#include "run_frame.h"

#include "break_key.h"
#include "diagnostic.h"
#include "error_report.h"
#include "exit_status.h"
#include "output_file.h"
#include "spare_memory.h"
#include "stop.h"
#include "stream_files.h"
#include "write_all.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <new>
#include <unistd.h>

#ifndef HEXPAIR_VERSION
#error "HEXPAIR_VERSION must be set by the build"
#endif

namespace {

// Memory ran out outside the places that the programs number themselves.
constexpr FailurePosition kOutOfMemoryPosition{10};

void print_line(Console &c, std::string_view text) {
  print_item(c, text);
  end_line(c);
}

const ProgramTexts &own_texts(const Program &program, Language language) {
  return language == Language::english ? program.english : program.russian;
}

// The banner, the description and an empty line.
void print_start(Run &run, const Program &program) {
  Console &c = run.console;
  const ScreenTexts &texts = screen_texts(run.language);
  print_item(c, texts.project);
  print_item(c, "\"");
  print_item(c, "hexpair");
  print_item(c, "\"");
  print_item(c, texts.version);
  end_line(c);
  const ProgramTexts &own = own_texts(program, run.language);
  print_line(c, own.description1);
  print_line(c, own.description2);
  end_line(c);
}

void print_usage(Run &run, const Program &program) {
  Console &c = run.console;
  const ScreenTexts &texts = screen_texts(run.language);
  const ProgramTexts &own = own_texts(program, run.language);
  end_line(c);
  print_line(c, own.usage_format);
  print_line(c, texts.where);
  print_line(c, own.usage_input);
  print_line(c, texts.input_more);
  print_line(c, texts.output);
  print_line(c, texts.output_more);
  end_line(c);
}

// --help: the usage text and the options; not a run, so the screen is not
// cleared.
void print_help(Run &run, const Program &program) {
  Console &c = run.console;
  print_start(run, program);
  print_usage(run, program);
  print_line(c, screen_texts(run.language).options);
  HelpLine room;
  for (const OptionEntry &o : program.options)
    print_line(c, help_line(o, run.language, room));
  end_line(c);
}

void print_announcement(Run &run, const FileNames &names) {
  Console &c = run.console;
  const ScreenTexts &texts = screen_texts(run.language);
  end_line(c);
  print_item(c, texts.file);
  print_item(c, shown_name(names.input, c.terminal, run.name_buffer));
  print_item(c, texts.into);
  print_item(c, shown_name(names.output, c.terminal, run.name_buffer));
  end_line(c);
  end_line(c);
  print_line(c, texts.converting);
}

void print_version(const Console &c, const Program &program) {
  iovec line[] = {piece(program.name), piece(" (hexpair) " HEXPAIR_VERSION),
                  piece("\n")};
  write_all(c.fd, line, static_cast<int>(std::size(line)), OnSignal::stop);
}

} // namespace

std::optional<int> answer_request(Run &run, const Program &program,
                                  const CommandLine &command,
                                  FileNames &names) {
  Console &c = run.console;
  switch (command.request) {
  case Request::version:
    print_version(c, program);
    return kExitSuccess;
  case Request::help:
    print_help(run, program);
    return kExitSuccess;
  case Request::usage: {
    clear_screen(c);
    print_start(run, program);
    print_usage(run, program);
    // The argument in the problem is shown as a name is: it may hold any
    // byte.
    const auto &p = command.problem;
    std::array<std::string_view,
               2 + std::tuple_size_v<decltype(CommandLine::problem)>>
        line{program.name, ": "};
    static_assert(line.size() <= kMostDiagnosticPieces);
    std::copy(p.begin(), p.end(), line.begin() + 2);
    line[3] = shown_name(p[1], isatty(c.errors_fd) != 0, run.name_buffer);
    print_diagnostic(c, line);
    return kExitUsage;
  }
  case Request::convert:
    break;
  }
  names = {std::string(command.input), std::string(command.output)};
  clear_screen(c);
  print_start(run, program);
  print_announcement(run, names);
  return std::nullopt;
}

// Prints the report of an error and its line on standard error, and gives
// the exit status; a break, also one pending when the report was due,
// shows nothing.
int report_stop(Run &run, const Stop &stop) {
  if (stop.kind == StopKind::error_report) {
    try {
      Console &c = run.console;
      print_error_report(c, stop.code, stop.position);
      if (stop.subject) {
        print_diagnostic(c, {run.program, ": ",
                             diagnostic_name(c, *stop.subject, run.name_buffer),
                             ": ", stop.reason});
      } else {
        print_diagnostic(c, {run.program, ": ", stop.reason});
      }
      return static_cast<int>(stop.code);
    } catch (const Stop &) {
    }
  }
  return kExitBreak;
}

namespace {

// Standard input, output or error closed by the caller would be taken by
// the first file the program opens, and the screen would go into it: each
// closed one is opened onto /dev/null first. Gives 0, or the errno of the
// open that failed.
int open_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) return opened < 0 ? errno : EBADF;
  }
  return 0;
}

// The run cannot begin; standard error, where it is open, says why.
int standard_streams_failure(const Program &program, int err) {
  if (fcntl(STDERR_FILENO, F_GETFD) != -1) {
    Console screen;
    try {
      print_diagnostic(screen, {program.name, ": cannot open /dev/null: ",
                                std::strerror(err)});
    } catch (const Stop &) {
    }
  }
  return static_cast<int>(ErrorCode::other_refusal);
}

// Where the output or the input is a file that a standard stream writes,
// nothing goes to that stream: the data must not be mixed with the screen
// or a message, and the input must stay as it is. A look by name, made
// before anything is written; the names are those of main's arguments.
void keep_streams_off_files(Console &c, const CommandLine &command) {
  if (command.request == Request::usage) c.silent = command.quiet;
  if (command.request != Request::convert) return;
  NamedStreams output = streams_named_by(command.output.data());
  NamedStreams input = streams_named_by_input(command.input.data());
  c.silent = command.quiet || output.screen || input.screen;
  c.errors_silent = output.errors || input.errors;
}

// Takes what a run needs before its first step: the spare for the way out,
// the line's reserve, and room for the longest argument, which holds any
// name shown. False when memory is short.
bool take_start_up_memory(Run &run, const Program &program, int argc,
                          char **argv) {
  if (!hold_spare_memory()) return false;
  std::size_t longest = 0;
  for (int i = 1; i < argc; ++i)
    longest = std::max(longest, std::strlen(argv[i]));
  try {
    run.line.reserve(program.line_reserve);
    run.name_buffer = buffer_for_names(longest);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

int start_up_memory_failure(const Program &program, const Console &c,
                            bool quiet) {
  static constexpr std::string_view kMessage =
      "Program too big to fit in memory";
  Console screen;
  screen.errors_silent = c.errors_silent;
  if (!quiet && !c.silent) {
    write_all(STDOUT_FILENO, kMessage, OnSignal::stop);
    screen.column = 1 + static_cast<int>(kMessage.size()); // left unfinished
  }
  try {
    print_diagnostic(screen, {program.name, ": ", kOutOfMemory});
  } catch (const Stop &) {
  }
  return kExitNoMemory;
}

} // namespace

std::optional<int> start_run(Run &run, const Program &program,
                             const CommandLine &command) {
  if (int err = open_closed_standard_descriptors())
    return standard_streams_failure(program, err);
  // A full disk or a file-size limit must give error 61, a closed pipe on
  // standard output must not end the run.
  install_signal_handlers();
  run.program = program.name;
  // The environment alone, read once: no file is opened for it.
  run.language = language_from(
      [](const char *name) -> const char * { return std::getenv(name); });
  run.quiet = command.quiet;
  run.console.terminal = isatty(run.console.fd) != 0;
  keep_streams_off_files(run.console, command);
  if (!take_start_up_memory(run, program, command.argc, command.argv))
    return start_up_memory_failure(program, run.console, command.quiet);
  return std::nullopt;
}

int report_out_of_memory(Run &run) {
  return report_stop(run, {StopKind::error_report, ErrorCode::no_memory,
                           kOutOfMemoryPosition, std::nullopt, kOutOfMemory});
}

int end_run(Run &run, int status) {
  // The prompt that follows starts on a line of its own, unless a break
  // came in the meantime.
  bool line_open = line_open_on_terminal(run.console);
  if (status == kExitBreak) end_by_break(line_open);
  if (line_open) write_all(run.console.fd, "\n", OnSignal::stop_end_line);
  return status;
}
