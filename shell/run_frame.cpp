// The run sequence shared by dumphex and packhex, and the one place where a
// stop is caught and turned into the error report and an exit status.
#include "run_frame.h"

#include "break_key.h"
#include "diagnostic.h"
#include "error_report.h"
#include "exit_status.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

void print_banner(Console &c) {
  print_item(c, "Проект ");
  print_item(c, "\"");
  print_item(c, "hexpair");
  print_item(c, "\"");
  print_item(c, ", версия " HEXPAIR_VERSION);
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

void print_announcement(Console &c, const FileNames &names) {
  end_line(c);
  print_item(c, "Файл ");
  print_item(c, shown_name(names.input, c.terminal));
  print_item(c, " транслируется в файл ");
  print_item(c, shown_name(names.output, c.terminal));
  end_line(c);
  end_line(c);
  print_line(c, "Трансляция");
}

int print_version(Console &c, const Program &program) {
  std::string line(program.name);
  line += " (hexpair) " HEXPAIR_VERSION "\n";
  write_ignoring_errors(c.fd, line);
  return kExitSuccess;
}

int run_sequence(Run &run, const Program &program, int argc, char **argv) {
  Console &c = run.console;
  CommandLine command = read_command_line(run.scanner, argc, argv);
  if (command.request == Request::version) return print_version(c, program);
  clear_screen(c);
  print_banner(c);
  print_line(c, program.description1);
  print_line(c, program.description2);
  end_line(c);
  switch (command.request) {
  case Request::help:
    print_usage(c, program);
    return kExitSuccess;
  case Request::usage:
    print_usage(c, program);
    print_diagnostic(c, program.name,
                     "two file names are needed; see '" +
                         std::string(program.name) + " --help'");
    return kExitUsage;
  default:
    print_announcement(c, command.names);
    return program.convert(run, command.names);
  }
}

// "subject: reason", or the reason alone.
std::string stop_message(const Console &screen, const Stop &stop) {
  std::string message;
  if (stop.subject) message = diagnostic_name(screen, *stop.subject) + ": ";
  return message + stop.reason;
}

// The report for an error, and its line on standard error; a break, also
// one pending when the report was due, shows nothing.
int exit_status_of(Run &run, const Stop &stop) {
  if (stop.kind == StopKind::error_report) {
    try {
      print_error_report(run.console, stop.code, stop.position);
      print_diagnostic(run.console, run.program,
                       stop_message(run.console, stop));
      return static_cast<int>(stop.code);
    } catch (const Stop &) {
    }
  }
  discard_typed_keys();
  return kExitBreak;
}

// Standard input, output or error closed by the caller would be taken by
// the first file the program opens, and the screen would go into it: each
// closed one is opened onto /dev/null first.
bool standard_descriptors_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
      return false;
  }
  return true;
}

int start_up_memory_failure(const Program &program) {
  static const char message[] = "Program too big to fit in memory";
  write_ignoring_errors(STDOUT_FILENO, {message, sizeof message - 1});
  Console screen; // the message leaves the screen's line unfinished
  screen.column = 1 + static_cast<int>(sizeof message - 1);
  print_diagnostic(screen, program.name, kOutOfMemory);
  return kExitNoMemory;
}

} // namespace

int run_program(const Program &program, int argc, char **argv) {
  if (!standard_descriptors_open())
    return static_cast<int>(ErrorCode::other_refusal);
  // A full disk or a file-size limit must give error 61, a closed pipe on
  // standard output must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (program.takes_break) install_break_handler();
  Run run;
  run.program = program.name;
  run.console.terminal = isatty(run.console.fd) != 0;
  try {
    run.line.reserve(program.line_reserve);
  } catch (const std::bad_alloc &) {
    return start_up_memory_failure(program);
  }
  int status;
  try {
    status = run_sequence(run, program, argc, argv);
  } catch (const Stop &stop) {
    status = exit_status_of(run, stop);
  } catch (const std::bad_alloc &) {
    status =
        exit_status_of(run, Stop{StopKind::error_report, ErrorCode::no_memory,
                                 kOutOfMemoryPosition, nullptr, kOutOfMemory});
  }
  close_quietly(run.input);
  close_quietly(run.output);
  // The prompt that follows starts on a line of its own.
  if (line_open_on_terminal(run.console)) end_line(run.console);

  if (status == kExitBreak) end_by_break();
  return status;
}
