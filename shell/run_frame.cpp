// The steps of the run frame shared by dumphex and packhex: the screens,
// and a stop turned into the error report and an exit status.
#include "run_frame.h"

#include "break_key.h"
#include "diagnostic.h"
#include "error_report.h"
#include "exit_status.h"
#include "output_file.h"
#include "stop.h"
#include "write_all.h"

#include <cerrno>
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

// The banner, the description and an empty line.
void print_start(Console &c, const Program &program) {
  print_item(c, "Проект ");
  print_item(c, "\"");
  print_item(c, "hexpair");
  print_item(c, "\"");
  print_item(c, ", версия " HEXPAIR_VERSION);
  end_line(c);
  print_line(c, program.description1);
  print_line(c, program.description2);
  end_line(c);
}

void print_usage(Console &c, const Program &program) {
  end_line(c);
  print_line(c, program.usage1);
  print_line(c, "   где:");
  print_line(c, program.usage3);
  print_line(c, "                    с машинными кодами");
  print_line(c, "        filename2 - имя выходного файла в который");
  print_line(c, "                    осуществляется вывод");
  end_line(c);
}

// --help: the usage text and the options; not a run, so the screen is not
// cleared.
void print_help(Console &c, const Program &program) {
  print_start(c, program);
  print_usage(c, program);
  print_line(c, "Ключи:");
  print_line(c, "  -q, --quiet           ничего не выводить на экран");
  for (std::string_view line : program.option_help)
    print_line(c, line);
  print_line(c, "  -h, --help            этот текст");
  print_line(c, "  -V, --version         версия программы");
  end_line(c);
}

void print_announcement(Console &c, const FileNames &names) {
  NameRoom room;
  end_line(c);
  print_item(c, "Файл ");
  print_item(c, shown_name(names.input, c.terminal, room));
  print_item(c, " транслируется в файл ");
  print_item(c, shown_name(names.output, c.terminal, room));
  end_line(c);
  end_line(c);
  print_line(c, "Трансляция");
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
    print_help(c, program);
    return kExitSuccess;
  case Request::usage: {
    c.silent = command.quiet;
    clear_screen(c);
    print_start(c, program);
    print_usage(c, program);
    // The argument in the problem is shown as a name is: it may hold any
    // byte.
    const auto &p = command.problem;
    NameRoom room;
    print_diagnostic(c, {program.name, ": ", p[0],
                         shown_name(p[1], isatty(c.errors_fd) != 0, room), p[2],
                         p[3], p[4]});
    return kExitUsage;
  }
  case Request::convert:
    break;
  }
  names = {std::string(command.input), std::string(command.output)};
  // Where the output file is a stream the program writes, nothing goes
  // there: the data must not be mixed with the screen or a message.
  NamedStreams named = streams_named_by(names.output);
  c.silent = command.quiet || named.screen;
  c.errors_silent = named.errors;
  clear_screen(c);
  print_start(c, program);
  print_announcement(c, names);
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
        NameRoom room;
        print_diagnostic(c, {run.program, ": ",
                             diagnostic_name(c, *stop.subject, room), ": ",
                             stop.reason});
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
// closed one is opened onto /dev/null first.
bool open_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
      return false;
  }
  return true;
}

int start_up_memory_failure(const Program &program, bool quiet) {
  static constexpr std::string_view kMessage =
      "Program too big to fit in memory";
  Console screen;
  if (!quiet) {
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
  if (!open_closed_standard_descriptors())
    return static_cast<int>(ErrorCode::other_refusal);
  // A full disk or a file-size limit must give error 61, a closed pipe on
  // standard output must not end the run.
  install_signal_handlers();
  run.program = program.name;
  run.quiet = command.quiet;
  run.console.terminal = isatty(run.console.fd) != 0;
  try {
    run.line.reserve(program.line_reserve);
  } catch (const std::bad_alloc &) {
    return start_up_memory_failure(program, command.quiet);
  }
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
