// The run sequence shared by dumphex and packhex, and the one place where a
// stop is caught and turned into the error report and an exit status.
#include "program_shell.h"

#include "break_key.h"
#include "error_report.h"
#include "exit_status.h"

#include <csignal>
#include <new>
#include <unistd.h>

#ifndef HEXPAIR_VERSION
// Must stay a string literal: the banner joins it to the text before it at compile time.
#define HEXPAIR_VERSION "0"
#endif

namespace {

// Capacity taken before the first step, so a shortage of memory for these two buffers shows up
// before the screen is cleared.
constexpr std::size_t kLineReserve = 256;
constexpr std::size_t kBlockReserve = 640;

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

// The screen, banner and description come before the command line is examined, so they also
// precede the usage text. A Stop raised in any step passes through to run_program.
int run_sequence(Run &run, const Program &program, int argc, char **argv) {
  Console &c = run.console;
  clear_screen(c);
  print_banner(c);
  print_line(c, program.description1);
  print_line(c, program.description2);
  end_line(c);
  std::string line = command_line_text(argc, argv);
  // The scanner keeps a view into line, while the names are copied out of it as strings.
  std::optional<FileNames> names = split_command_line(run.scanner, line);
  if (!names) return print_usage(c, program);
  print_announcement(c, *names);
  return program.convert(run, names->input, names->output);
}

// A stop of any other kind skips the report. A Stop thrown while the report is printed is
// swallowed and falls through to the same break ending, so the error code is returned only after a
// complete report.
int status_after(Run &run, const Stop &stop) {
  if (stop.kind == StopKind::error_report) {
    try {
      print_error_report(run.console, stop.code, stop.position);
      return static_cast<int>(stop.code);
    } catch (const Stop &) {
      // the break key, pending when the report was due
    }
  }
  discard_typed_keys();
  return kExitBreak;
}

void close_all_files(Run &run) {
  close_quietly(run.input);
  close_quietly(run.output);
}

} // namespace

std::string command_line_text(int argc, char **argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  // With blanks alone the search gives npos and erase empties the text, which split_command_line
  // then refuses.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// For "a b" the first token ends at position 2, the skip moves to 3, and taking "b" leaves
// position 4 past length 3: accepted. "a b " stops at 4 with length 4 and still passes; "a b c"
// stops at 4 with length 5 and gives nothing.
std::optional<FileNames> split_command_line(Scanner &s, std::string_view line) {
  if (line.empty()) return std::nullopt;
  start_scan(s, line);
  take_token(s);
  FileNames names{std::string(s.token), {}};
  skip_separators(s);
  if (past_end(s)) return std::nullopt;
  take_token(s);
  names.output = s.token;
  // One separator may follow the second name, nothing more.
  if (s.position < s.length) return std::nullopt;
  return names;
}

int run_program(const Program &program, int argc, char **argv) {
  // A full disk or a file-size limit must give error 61, a closed pipe on
  // standard output must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  // The default action would end the process; ignored, the write fails with EFBIG instead.
  std::signal(SIGXFSZ, SIG_IGN);
  if (program.takes_break) install_break_handler();
  Run run;
  run.console.takes_break = program.takes_break;
  try {
    run.line.reserve(kLineReserve);
    run.block.reserve(kBlockReserve);
  } catch (const std::bad_alloc &) {
    static const char message[] = "Program too big to fit in memory";
    // Written straight to the descriptor, without the terminating zero, since memory is already
    // short.
    ssize_t ignored = write(STDOUT_FILENO, message, sizeof message - 1);
    (void)ignored;
    return kExitNoMemory;
  }
  int status;
  try {
    status = run_sequence(run, program, argc, argv);
  } catch (const Stop &stop) {
    status = status_after(run, stop);
  } catch (const std::bad_alloc &) {
    // Memory running out mid-run is turned into a Stop, so it takes the same report path.
    status =
        status_after(run, Stop{StopKind::error_report, ErrorCode::no_memory,
                               FailurePosition::out_of_memory});
  }
  close_all_files(run);
  return status;
}
