// The run sequence shared by dumphex and packhex, and the one place where a
// stop is caught and turned into the error report and an exit status.
#include "run_frame.h"

#include "break_key.h"
#include "error_report.h"
#include "exit_status.h"

#include <csignal>
#include <new>
#include <unistd.h>

#ifndef HEXPAIR_VERSION
#error "HEXPAIR_VERSION must be set by the build"
#endif

namespace {

// Memory ran out outside the places that the programs number themselves.
constexpr FailurePosition kOutOfMemory{10};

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

int print_usage(Console &c, const Program &program) {
  end_line(c);
  print_line(c, program.usage1);
  print_line(c, "   где:");
  print_line(c, program.usage3);
  print_line(c, "                    с машинными кодами");
  print_line(c, "        filename2 - имя выходного файла в который");
  print_line(c, "                    осуществляется вывод");
  end_line(c);
  return kExitUsage;
}

void print_announcement(Console &c, const FileNames &names) {
  end_line(c);
  print_item(c, "Файл ");
  print_item(c, names.input);
  print_item(c, " транслируется в файл ");
  print_item(c, names.output);
  end_line(c);
  end_line(c);
  print_line(c, "Трансляция");
}

int run_sequence(Run &run, const Program &program, int argc, char **argv) {
  Console &c = run.console;
  clear_screen(c);
  print_banner(c);
  print_line(c, program.description1);
  print_line(c, program.description2);
  end_line(c);
  std::string line = command_line_text(argc, argv);
  std::optional<FileNames> names = split_command_line(run.scanner, line);
  if (!names) return print_usage(c, program);
  print_announcement(c, *names);
  return program.convert(run, *names);
}

// The report for an error; a break, also one pending when the report was
// due, shows nothing.
int exit_status_of(Run &run, const Stop &stop) {
  if (stop.kind == StopKind::error_report) {
    try {
      print_error_report(run.console, stop.code, stop.position);
      return static_cast<int>(stop.code);
    } catch (const Stop &) {
    }
  }
  discard_typed_keys();
  return kExitBreak;
}

int start_up_memory_failure() {
  static const char message[] = "Program too big to fit in memory";
  ssize_t ignored = write(STDOUT_FILENO, message, sizeof message - 1);
  (void)ignored;
  return kExitNoMemory;
}

} // namespace

int run_program(const Program &program, int argc, char **argv) {
  // A full disk or a file-size limit must give error 61, a closed pipe on
  // standard output must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (program.takes_break) install_break_handler();
  Run run;
  try {
    run.line.reserve(program.line_reserve);
  } catch (const std::bad_alloc &) {
    return start_up_memory_failure();
  }
  int status;
  try {
    status = run_sequence(run, program, argc, argv);
  } catch (const Stop &stop) {
    status = exit_status_of(run, stop);
  } catch (const std::bad_alloc &) {
    status = exit_status_of(
        run, Stop{StopKind::error_report, ErrorCode::no_memory, kOutOfMemory});
  }
  close_quietly(run.input);
  close_quietly(run.output);
  return status;
}
