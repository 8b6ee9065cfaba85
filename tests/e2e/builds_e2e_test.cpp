// Where listings are built and kept: quiet runs for Makefiles, standard
// input and output as the files, a screen or a message that would land in
// the output or the input refused, a terminal as the output, dumphex
// reading any input to its end, and invalid tokens where editors jump.
#include "screen.h"
#include "test_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 const std::vector<std::string> &args,
                 RunOptions options = {}) {
  options.cwd = dir.path();
  return run_executable(p.exe, args, options);
}

// -q: nothing on standard output, whatever the end; standard error, the
// status and the output file as without it.
TEST(Quiet, NothingOnTheScreenAndTheRestAsWithout) {
  struct Case {
    const char *name;
    const ProgramUnderTest &program;
    std::string input;
    std::vector<std::string> args;
    std::string errors;
    int status;
    std::string output;
  };
  const std::string bytes = random_bytes(40 * 16, 4);
  const std::vector<Case> cases = {
      {"a dump",
       dumphex(),
       bytes,
       {"-q", "in", "out"},
       "",
       0,
       reference_dump(bytes)},
      {"a pack",
       packhex(),
       reference_dump(bytes),
       {"in", "out", "--quiet"},
       "",
       0,
       bytes},
      {"an invalid token",
       packhex(),
       reference_dump(bytes) + "41 4G\r\n",
       {"-q", "in", "out"},
       "in:41:4: error: invalid token \"4G\": not a hex digit\n",
       1,
       bytes.substr(0, 512)},
      {"an error report",
       dumphex(),
       "",
       {"-q", "none", "out"},
       "dumphex: none: No such file or directory\n",
       53,
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.input.empty()) write_file(dir / "in", c.input);
    RunResult r = run_in(dir, c.program, c.args);
    EXPECT_EQ(r.screen, "");
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.status, c.status);
    if (c.status != 53) {
      EXPECT_TRUE(read_file(dir / "out") == c.output);
    }
  }
}

TEST(Quiet, OnATerminalShowsNothingAtAll) {
  TempDir dir;
  write_file(dir / "in", "41 42\r\n");
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  options.in_child = [] { setenv("TERM", "xterm", 1); };
  RunResult r = run_on_terminal(packhex().exe, {"-q", "in", "out"}, options);
  EXPECT_EQ(r.screen, ""); // no clearing, no banner, no mark, no line end
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "out"), "AB");
}

// Standard input and output as the files: "-", or /dev/stdin and
// /dev/stdout, in a pipe.
TEST(Quiet, StandardStreamsCarryTheData) {
  const std::string bytes = random_bytes(1000, 5);
  const std::string listing = reference_dump(bytes);
  struct Case {
    const char *name;
    const ProgramUnderTest &program;
    std::string input;
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"dumphex - -", dumphex(), bytes, {"-q", "-", "-"}, listing},
      {"dumphex from a pipe by name",
       dumphex(),
       bytes,
       {"-q", "/dev/stdin", "/dev/stdout"},
       listing},
      {"packhex - -",
       packhex(),
       listing,
       {"-q", "-", "-"},
       padded_to_16(bytes)},
      {"packhex by name",
       packhex(),
       listing,
       {"-q", "/dev/stdin", "/dev/stdout"},
       padded_to_16(bytes)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "in", c.input);
    RunOptions options;
    const std::string in = dir / "in";
    // Standard input a pipe, as in "cat in | program".
    options.in_child = [in] {
      int p[2];
      if (pipe(p) != 0) _exit(120);
      if (fork() == 0) {
        close(p[0]);
        std::string data = read_file(in);
        for (std::size_t at = 0; at < data.size();) {
          ssize_t n = write(p[1], data.data() + at, data.size() - at);
          if (n <= 0) _exit(1);
          at += static_cast<std::size_t>(n);
        }
        _exit(0);
      }
      close(p[1]);
      dup2(p[0], STDIN_FILENO);
      close(p[0]);
    };
    RunResult r = run_in(dir, c.program, c.args, options);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(r.screen == c.output) << r.screen.size() << " bytes";
  }
}

// Without -q the screen goes to standard output, so the output file may
// not be that stream, nor standard error: refused with 75 before anything
// is cut, and nothing more goes into the stream that is the output.
TEST(StandardStreams, AsTheOutputFileAreRefused) {
  struct Case {
    const char *name;
    int stream;  // redirected onto the output file
    bool append; // >> rather than >
  };
  const std::vector<Case> cases = {
      {"> out", STDOUT_FILENO, false},
      {">> out", STDOUT_FILENO, true},
      {"2> out", STDERR_FILENO, false},
      {"2>> out", STDERR_FILENO, true},
  };
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(p->name + " " + c.name);
      TempDir dir;
      write_file(dir / "in", "41 42\r\n");
      write_file(dir / "out", "precious");
      const std::string out = dir / "out";
      RunOptions options;
      options.in_child = [out, c] {
        int fd = open(out.c_str(),
                      O_WRONLY | (c.append ? O_APPEND : O_TRUNC) | O_CLOEXEC);
        dup2(fd, c.stream);
      };
      RunResult r = run_in(dir, *p, {"in", "out"}, options);
      EXPECT_EQ(r.status, 75);
      if (c.stream == STDERR_FILENO) {
        int position = p == &dumphex() ? 140 : 220;
        EXPECT_EQ(r.screen,
                  announced(*p, "in", "out") + error_report_text(75, position));
      } else {
        EXPECT_EQ(r.errors, p->name + ": out: " + stdout_refusal(*p) + "\n");
      }
      EXPECT_EQ(read_file(dir / "out"), c.append ? "precious" : "");
    }
  }
}

// "-" without -q: refused, and not a byte of the screen goes to standard
// output, which is the data; on a terminal too.
TEST(StandardStreams, DashWithoutQuietIsRefusedAndShowsNothing) {
  TempDir dir;
  write_file(dir / "in", "41 42\r\n");
  RunResult piped = run_in(dir, packhex(), {"in", "-"});
  EXPECT_EQ(piped.status, 75);
  EXPECT_EQ(piped.screen, "");
  EXPECT_EQ(piped.errors, "packhex: -: standard output is the output file; "
                          "give -q to write the bytes there\n");
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  RunResult terminal = run_on_terminal(dumphex().exe, {"in", "-"}, options);
  EXPECT_EQ(terminal.status, 75);
  EXPECT_EQ(terminal.screen, "dumphex: -: standard output is the output "
                             "file; give -q to write the listing there\n");
}

// A character device is never the output file for this rule: /dev/null
// may be standard output, standard error and the output at once.
TEST(StandardStreams, DevNullMayBeAllOfThem) {
  TempDir dir;
  write_file(dir / "in", "41 42\r\n");
  RunOptions options;
  options.in_child = [] {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  };
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    EXPECT_EQ(run_in(dir, *p, {"in", "/dev/null"}, options).status, 0)
        << p->name;
  }
}

TEST(StandardStreams, WithQuietStandardOutputMayBeTheOutput) {
  TempDir dir;
  write_file(dir / "in", "41 42\r\n");
  const std::string out = dir / "out";
  write_file(out, "");
  RunOptions options;
  options.in_child = [out] {
    dup2(open(out.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), STDOUT_FILENO);
  };
  RunResult r = run_in(dir, packhex(), {"-q", "in", "out"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(read_file(out), "AB");
}

// Standard output (unless -q) or standard error opened onto the input:
// the screen or a message would land in it before it is read. Refused with
// 75, nothing written to the stream that is the input, the input left as
// it was and no output made; by its name or as standard input.
TEST(StandardStreams, AsTheInputFileAreRefused) {
  struct Case {
    const char *name;
    int stream; // opened onto the input
    int flags;  // as the shell's >> or 1<> opens it
    bool quiet;
    std::string input; // the name given
  };
  const std::vector<Case> cases = {
      {">> in", STDOUT_FILENO, O_WRONLY | O_APPEND, false, "in"},
      {"1<> in", STDOUT_FILENO, O_RDWR, false, "in"},
      {"2>> in", STDERR_FILENO, O_WRONLY | O_APPEND, false, "in"},
      {"2>> in, -q", STDERR_FILENO, O_WRONLY | O_APPEND, true, "in"},
      {"< in >> in", STDOUT_FILENO, O_WRONLY | O_APPEND, false, "-"},
      {"< in 2>> in", STDERR_FILENO, O_WRONLY | O_APPEND, false, "-"},
      {">> in, -q: nothing goes there", STDOUT_FILENO, O_WRONLY | O_APPEND,
       true, "in"},
  };
  const std::string listing = "41 42\r\n"; // bytes to dump, a listing to pack
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(p->name + " " + c.name);
      TempDir dir;
      const std::string in = dir / "in";
      write_file(in, listing);
      RunOptions options;
      options.in_child = [in, c] {
        int fd = open(in.c_str(), c.flags | O_CLOEXEC);
        dup2(fd, c.stream);
        if (c.input == "-") dup2(open(in.c_str(), O_RDONLY), STDIN_FILENO);
      };
      std::vector<std::string> args = {c.input, "out"};
      if (c.quiet) args.insert(args.begin(), "-q");
      RunResult r = run_in(dir, *p, args, options);
      EXPECT_EQ(read_file(in), listing);
      if (c.quiet && c.stream == STDOUT_FILENO) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(dir / "out"),
                  p == &dumphex() ? reference_dump(listing) : "AB");
        continue;
      }
      EXPECT_EQ(r.status, 75);
      EXPECT_FALSE(file_exists(dir / "out"));
      int position = p == &dumphex() ? 115 : 215;
      if (c.stream == STDOUT_FILENO) {
        EXPECT_EQ(r.errors, p->name + ": " + c.input +
                                ": standard output is the input file\n");
      } else {
        EXPECT_EQ(r.screen, c.quiet ? ""
                                    : announced(*p, c.input, "out") +
                                          error_report_text(75, position));
      }
    }
  }
}

// A terminal as the output, told by the device it is whatever its name.
// dumphex refuses the terminal of standard output while the screen is
// written there, as it refuses standard output; with -q, or with the
// screen elsewhere, the listing may go to a terminal. packhex refuses
// standard output's terminal and the controlling terminal, screen or not:
// its bytes would drive them. Another terminal, as a serial line to a
// programmer is, takes its bytes.
TEST(StandardStreams, ATerminalAsTheOutput) {
  if (programs_emulated())
    GTEST_SKIP() << "qemu-user does not pass TIOCGDEV on: an emulated "
                    "program cannot tell which terminal a file is";
  int other = -1, other_side = -1;
  ASSERT_EQ(openpty(&other, &other_side, nullptr, nullptr, nullptr), 0);
  fcntl(other, F_SETFD, FD_CLOEXEC);
  fcntl(other_side, F_SETFD, FD_CLOEXEC);
  fcntl(other, F_SETFL, O_NONBLOCK);
  termios mode{};
  tcgetattr(other_side, &mode);
  cfmakeraw(&mode);
  tcsetattr(other_side, TCSANOW, &mode);
  const std::string another = ttyname(other_side);
  struct Case {
    const char *name;
    const ProgramUnderTest &program;
    std::vector<std::string> args;
    bool screen_elsewhere; // standard output onto /dev/null
    std::string refusal;   // on standard error; none: the run goes on
    int position;          // of the report, where the screen shows it
  };
  const std::string stdout_file = stdout_refusal(dumphex());
  const std::string terminal = "the output is a terminal";
  const std::vector<Case> cases = {
      {"dumphex, /dev/tty",
       dumphex(),
       {"in", "/dev/tty"},
       false,
       stdout_file,
       145},
      {"dumphex, the terminal by its own name",
       dumphex(),
       {"in", another},
       false,
       "",
       0},
      {"dumphex, standard input's name",
       dumphex(),
       {"in", "/dev/fd/0"},
       false,
       stdout_file,
       145},
      {"dumphex -q, /dev/tty",
       dumphex(),
       {"-q", "in", "/dev/tty"},
       false,
       "",
       0},
      {"dumphex, /dev/tty, the screen elsewhere",
       dumphex(),
       {"in", "/dev/tty"},
       true,
       "",
       0},
      {"packhex, /dev/tty",
       packhex(),
       {"in", "/dev/tty"},
       false,
       terminal,
       225},
      {"packhex -q, /dev/tty",
       packhex(),
       {"-q", "in", "/dev/tty"},
       false,
       terminal,
       0},
      {"packhex -q, /dev/tty, the screen elsewhere",
       packhex(),
       {"-q", "in", "/dev/tty"},
       true,
       terminal,
       0},
      {"packhex -q, standard input's name",
       packhex(),
       {"-q", "in", "/dev/fd/0"},
       false,
       terminal,
       0},
      {"packhex -q, -", packhex(), {"-q", "in", "-"}, false, terminal, 0},
      {"packhex, /dev/stdout",
       packhex(),
       {"in", "/dev/stdout"},
       false,
       terminal,
       0},
      {"packhex -q, another terminal",
       packhex(),
       {"-q", "in", another},
       false,
       "",
       0},
      {"packhex -q, /dev/null",
       packhex(),
       {"-q", "in", "/dev/null"},
       false,
       "",
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "in", "41 1B 5B 32 4A\r\n"); // ESC [ 2 J: clear
    RunOptions options = in_folder(dir.path());
    options.in_child = [c] {
      unsetenv("TERM");
      if (c.screen_elsewhere) dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    };
    RunResult r = run_on_terminal(c.program.exe, c.args, options);
    std::string from_another; // what the run left there
    char buf[256];
    for (ssize_t n; (n = read(other, buf, sizeof buf)) > 0;)
      from_another.append(buf, static_cast<std::size_t>(n));
    const std::string &output_name = c.args.back();
    bool quiet = c.args.front() == "-q";
    if (!c.refusal.empty()) {
      EXPECT_EQ(r.status, 75);
      EXPECT_EQ(r.errors,
                c.program.name + ": " + output_name + ": " + c.refusal + "\n");
      if (c.position != 0)
        EXPECT_EQ(r.screen, announced(c.program, "in", output_name) +
                                error_report_text(75, c.position) + "\n");
      else
        EXPECT_EQ(r.screen, "");
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string data = &c.program == &dumphex()
                           ? reference_dump("41 1B 5B 32 4A\r\n")
                           : std::string("A\x1b[2J");
    std::string screen = quiet || c.screen_elsewhere
                             ? ""
                             : announced(c.program, "in", output_name);
    if (output_name == another || output_name == "/dev/null") {
      EXPECT_EQ(r.screen,
                screen + (&c.program == &packhex() && !quiet ? "T\n" : ""));
      EXPECT_EQ(from_another, output_name == another ? data : "");
    } else {
      EXPECT_EQ(r.screen, screen + data);
    }
  }
  close(other);
  close(other_side);
}

// /dev/stdout, /dev/fd/1 and /proc/self/fd/1 are standard output itself
// where it appends or is no regular file: >> keeps what the file held, and
// a socket, which cannot be opened by name, takes the data. Opened with >
// or 1<>, the name is opened and cut, so that no stale bytes stay.
TEST(StandardStreams, StandardOutputByItsNames) {
  struct Case {
    const char *name;
    int flags;        // of standard output onto "log"; 0: a socket
    std::string kept; // of the log's contents before
  };
  const std::string before(100, 'x');
  const std::vector<Case> cases = {
      {">> log", O_WRONLY | O_APPEND, before},
      {"1<> log", O_RDWR, ""},
      {"a socket", 0, ""},
  };
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    for (const char *name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
      for (const Case &c : cases) {
        SCOPED_TRACE(p->name + " " + name + " " + c.name);
        TempDir dir;
        write_file(dir / "in", "41 42\r\n");
        const std::string log = dir / "log";
        write_file(log, before);
        RunOptions options;
        options.in_child = [log, c] {
          if (c.flags != 0) {
            dup2(open(log.c_str(), c.flags), STDOUT_FILENO);
            return;
          }
          // A reader copies what the socket gets into the log.
          int ends[2];
          if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) _exit(120);
          if (fork() == 0) {
            close(ends[0]);
            int fd = open(log.c_str(), O_WRONLY | O_TRUNC);
            char buf[256];
            for (ssize_t n; (n = read(ends[1], buf, sizeof buf)) > 0;)
              if (write(fd, buf, static_cast<std::size_t>(n)) != n) _exit(1);
            _exit(0);
          }
          close(ends[1]);
          dup2(ends[0], STDOUT_FILENO);
          close(ends[0]);
        };
        RunResult r = run_in(dir, *p, {"-q", "in", name}, options);
        EXPECT_EQ(r.status, 0) << r.errors;
        std::string data = p == &dumphex() ? reference_dump("41 42\r\n") : "AB";
        // The reader of the socket is done once the screen's pipe ends.
        EXPECT_EQ(read_file(log), c.kept + data);
      }
    }
  }
}

// dumphex reads records in order until the input ends, whatever it is.
TEST(DumpAnyInput, PipesFifosTerminalsAndProc) {
  const std::string bytes = random_bytes(100, 6);
  { // a FIFO fed a few bytes at a time
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string fifo = dir / "fifo";
    std::thread feeder([&] {
      int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::string piece = bytes.substr(at, 7);
        EXPECT_EQ(write(fd, piece.data(), piece.size()),
                  static_cast<ssize_t>(piece.size()));
        usleep(2000);
      }
      close(fd);
    });
    RunResult r = run_in(dir, dumphex(), {"fifo", "out"});
    feeder.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "out"), reference_dump(bytes));
  }
  { // a file whose length stat gives as 0
    TempDir dir;
    RunResult r = run_in(dir, dumphex(), {"/proc/version", "out"});
    EXPECT_EQ(r.status, 0);
    std::string version = read_file("/proc/version");
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(read_file(dir / "out"), reference_dump(version));
  }
  { // a terminal, a character device: typed bytes up to Ctrl+D
    TempDir dir;
    RunOptions options = in_folder(dir.path());
    options.errors_to_screen = true;
    TerminalChild child =
        start_on_terminal(dumphex().exe, {"-q", "-", "out"}, options);
    const std::string typed = "0123456789abcdefXYZ\n";
    ASSERT_EQ(write(child.terminal, typed.data(), typed.size()),
              static_cast<ssize_t>(typed.size()));
    ASSERT_EQ(write(child.terminal, "\x04", 1), 1); // the end, on a new line
    RunResult r = finish_on_terminal(child);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "out"), reference_dump(typed));
  }
}

TEST(DumpAnyInput, AFolderIsRefusedBeforeTheOutputIsMade) {
  TempDir dir;
  mkdir((dir / "folder").c_str(), 0755);
  RunResult r = run_in(dir, dumphex(), {"folder", "out"});
  EXPECT_EQ(r.status, 75);
  EXPECT_EQ(r.errors, "dumphex: folder: Is a directory\n");
  EXPECT_FALSE(file_exists(dir / "out"));
}

// The column of the invalid token, and the line that editors show: a CR LF
// is one line end, and every further LF ends a line of its own.
TEST(Editors, TheLineAndColumnOfTheToken) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"41 42 4Z\r\n", "in:1:7:"},
      {"\t41\t 4Z\n", "in:1:6:"}, // a tab counts one, as in vim
      {"\xef\xbb\xbf"
       "41 4Z\r\n",
       "in:1:4:"}, // counted after a byte-order mark
      {"41\r\n\n42 ZZ\r\n", "in:3:4:"},
      {"41\r\n\n\n42 ZZ\n", "in:4:4:"},
      {"41\n\n42 ZZ\n", "in:3:4:"},
      {"41\r\r42 ZZ\r", "in:3:4:"}, // lone CRs keep their count
      {"41\r\n;\r\n  G\r\n", "in:3:3:"},
  };
  for (const auto &[listing, where] : cases) {
    SCOPED_TRACE(testing::PrintToString(listing));
    TempDir dir;
    write_file(dir / "in", listing);
    RunResult r = run_in(dir, packhex(), {"-q", "in", "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors.substr(0, where.size()), where) << r.errors;
  }
}

// An empty line after a block's last line is a line of its own, with its
// own block write, as in a file of LF line ends.
TEST(Editors, AnLFAfterTheLastCrLfGivesItsOwnMark) {
  const std::string bytes = random_bytes(32 * 16, 7);
  for (const char *end : {"\r\n", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    TempDir dir;
    write_file(dir / "in", reference_dump(bytes, {end}) + "\n");
    RunResult r = run_in(dir, packhex(), {"in", "out"});
    EXPECT_EQ(after_announcement(r.screen), "TT");
    EXPECT_TRUE(read_file(dir / "out") == bytes);
  }
}

// vim -q with its default errorformat jumps to the token itself.
TEST(Editors, VimJumpsToTheToken) {
  if (std::system("command -v vim >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no vim here to jump with (Debian: vim)";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"41 42\n\t43  4Z 44\n", "4Z"},
      {"41 42\r\n\t43  4Z 44\r\n", "4Z"},
      {"\xef\xbb\xbf"
       "41\r\n\r\n\n  100\r\n",
       "100"},
  };
  for (const auto &[listing, token] : cases) {
    SCOPED_TRACE(testing::PrintToString(listing));
    TempDir dir;
    write_file(dir / "bad.hex", listing);
    RunResult r = run_in(dir, packhex(), {"-q", "bad.hex", "out"});
    write_file(dir / "errors", r.errors);
    RunResult vim = run_executable(
        "/bin/sh",
        {"-c", "vim -u NONE -i NONE -N -es -q errors -c 'call writefile("
               "[expand(\"%\"), getline(\".\")[col(\".\") - 1 :]], \"at\")' "
               "-c 'qa!'"},
        in_folder(dir.path()));
    EXPECT_EQ(vim.status, 0);
    std::string at = read_file(dir / "at");
    EXPECT_EQ(at.substr(0, at.find('\n')), "bad.hex");
    std::string rest = at.substr(at.find('\n') + 1);
    EXPECT_EQ(rest.substr(0, token.size()), token) << r.errors;
  }
}

// Emacs's compilation mode jumps to the token itself once told that the
// column is no screen column (a tab counts one); after text other than
// ASCII it counts characters where packhex counts bytes, and lands one
// further on for each byte over.
TEST(Editors, EmacsJumpsToTheTokenWithoutScreenColumns) {
  if (std::system("command -v emacs >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no emacs here to jump with (Debian: emacs-nox)";
  struct Case {
    std::string listing;
    bool screen_columns; // Emacs's default
    std::string at;      // the text from where Emacs lands
  };
  const std::vector<Case> cases = {
      {"41 42\n\t43  4Z 44\n", false, "4Z 44"},
      {"41 42\r\n\t43\t\t4Z 44\r\n", false, "4Z 44"},
      {"\xef\xbb\xbf\t41\t100\r\n", false, "100"},
      // Emacs's default: a tab to the next tab stop, before the token.
      {"41 42\n\t43  4Z 44\n", true, "43  4Z 44"},
      {"/m\xc3\xa9tro 41 4Z\r\n", false, "Z"}, // é: two bytes, one character
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.listing) +
                 (c.screen_columns ? ", screen columns" : ""));
    TempDir dir;
    write_file(dir / "bad.hex", c.listing);
    RunResult r = run_in(dir, packhex(), {"-q", "bad.hex", "out"});
    ASSERT_EQ(r.status, 1);
    write_file(dir / "errors", r.errors);
    // Emacs reads the line as it reads a build's output, jumps, and writes
    // down the file it opened and the line from where it landed.
    write_file(dir / "jump.el",
               std::string("(require 'compile)\n") +
                   (c.screen_columns
                        ? ""
                        : "(setq compilation-error-screen-columns nil)\n") +
                   "(with-current-buffer (find-file-noselect \"errors\")\n"
                   "  (compilation-mode)\n"
                   "  (goto-char (point-min))\n"
                   "  (compile-goto-error)\n"
                   "  (let ((coding-system-for-write 'utf-8-unix))\n"
                   "    (write-region (concat (file-name-nondirectory\n"
                   "                           buffer-file-name) \"\\n\"\n"
                   "                          (buffer-substring\n"
                   "                           (point) (line-end-position)))\n"
                   "                  nil \"at\")))\n");
    RunResult emacs =
        run_executable("/bin/sh", {"-c", "emacs --batch -Q -l jump.el"},
                       in_folder(dir.path()));
    EXPECT_EQ(emacs.status, 0) << emacs.errors;
    EXPECT_EQ(read_file(dir / "at"), "bad.hex\n" + c.at) << r.errors;
  }
}

} // namespace
