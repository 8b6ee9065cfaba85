// On a terminal (a pseudo-terminal here): the screen is cleared where TERM
// allows it, the prompt after a run starts on a fresh line, a line on
// standard error stands on a line of its own, no name can drive the
// terminal, and Ctrl+C ends packhex also while it waits for a typed line.
#include "screen.h"
#include "test_support.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kClear = "\x1b[H\x1b[2J";

RunOptions on_terminal(const TempDir &dir, const char *term = "xterm") {
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  options.in_child = [term] {
    if (term)
      setenv("TERM", term, 1);
    else
      unsetenv("TERM");
  };
  return options;
}

struct EndCase {
  const char *name;
  const ProgramUnderTest &program;
  std::string listing; // the input file "in", if any
  std::vector<std::string> args;
  std::string screen; // after the cleared screen
};

TEST(Terminal, EveryEndLeavesTheCursorOnAFreshLine) {
  const std::vector<EndCase> cases = {
      {"a dump",
       dumphex(),
       "x",
       {"in", "out"},
       announced(dumphex(), "in", "out")},
      {"a pack, after its mark",
       packhex(),
       "41\r\n",
       {"in", "out"},
       announced(packhex(), "in", "out") + "T\n"},
      {"an invalid token",
       packhex(),
       "G1\r\n",
       {"in", "out"},
       announced(packhex(), "in", "out") + invalid_input_message(1) +
           "in:1:1: error: invalid token \"G1\": not a hex digit\n"},
      {"an error report",
       dumphex(),
       "",
       {"none", "out"},
       announced(dumphex(), "none", "out") + error_report_text(53, 110) +
           "\ndumphex: none: No such file or directory\n"},
      {"the usage text",
       packhex(),
       "",
       {"in"},
       usage_screen(packhex()) +
           "packhex: two file names are needed; try 'packhex --help' or "
           "'man packhex'\n"},
  };
  for (const EndCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.listing.empty()) write_file(dir / "in", c.listing);
    RunResult r = run_on_terminal(c.program.exe, c.args, on_terminal(dir));
    EXPECT_EQ(r.screen, kClear + c.screen);
  }
}

TEST(Terminal, AReportWithStandardErrorElsewhereStillEndsItsLine) {
  TempDir dir;
  RunOptions options = on_terminal(dir);
  options.errors_to_screen = false;
  RunResult r = run_on_terminal(packhex().exe, {"none", "out"}, options);
  EXPECT_EQ(r.screen, kClear + announced(packhex(), "none", "out") +
                          error_report_text(53, 210) + "\n");
  EXPECT_EQ(r.errors, "packhex: none: No such file or directory\n");
}

// --help and --version are not a run: the screen stays as it is.
TEST(Terminal, HelpAndVersionNeverClear) {
  TempDir dir;
  RunResult help = run_on_terminal(packhex().exe, {"--help"}, on_terminal(dir));
  EXPECT_EQ(help.screen, help_screen(packhex()));
  RunResult version = run_on_terminal(dumphex().exe, {"-V"}, on_terminal(dir));
  EXPECT_EQ(version.screen, "dumphex (hexpair) " HEXPAIR_VERSION "\n");
}

TEST(Terminal, NoClearingWhereTermTakesNoEscapes) {
  for (const char *term : {"dumb", "", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(term ? term : "unset");
    TempDir dir;
    write_file(dir / "in", "x");
    RunResult r =
        run_on_terminal(dumphex().exe, {"in", "out"}, on_terminal(dir, term));
    EXPECT_EQ(r.screen, announced(dumphex(), "in", "out"));
  }
}

// DEL, the one-character control-sequence introducer U+009B and a byte
// outside UTF-8 show as "?" on a terminal, on either stream; into a pipe
// they stay as they are. Control characters 0 to 31 are "?" everywhere.
TEST(Terminal, NamesCannotDriveIt) {
  const std::string name = "x\x7f\xc2\x9b"
                           "31m\xff\x1b";
  const std::string on_screen = "x??31m??", in_pipe = "x\x7f\xc2\x9b"
                                                      "31m\xff?";
  TempDir dir;
  RunResult tty =
      run_on_terminal(dumphex().exe, {name, "out"}, on_terminal(dir));
  EXPECT_EQ(tty.screen, kClear + announced(dumphex(), on_screen, "out") +
                            error_report_text(53, 110) + "\ndumphex: " +
                            on_screen + ": No such file or directory\n");
  RunResult pipe =
      run_executable(dumphex().exe, {name, "out"}, in_folder(dir.path()));
  EXPECT_EQ(pipe.screen,
            announced(dumphex(), in_pipe, "out") + error_report_text(53, 110));
  EXPECT_EQ(pipe.errors,
            "dumphex: " + in_pipe + ": No such file or directory\n");
}

void type(int terminal, const std::string &keys) {
  ASSERT_EQ(write(terminal, keys.data(), keys.size()),
            static_cast<ssize_t>(keys.size()));
}

// packhex reading the listing from the terminal: 33 lines typed, the first
// block out with its mark, then Ctrl+C while it waits for line 34. The run
// ends at once by SIGINT, on a fresh line, with the one whole block.
TEST(Terminal, CtrlCEndsPackhexWhileItWaitsForALine) {
  TempDir dir;
  std::string bytes = random_bytes(33 * 16, 9);
  TerminalChild child =
      start_on_terminal(packhex().exe, {"/dev/stdin", "out"}, on_terminal(dir));
  std::string screen = read_until(child.terminal, "Трансляция\n");
  type(child.terminal, reference_dump(bytes, {"\n"}));
  screen += read_until(child.terminal, "T");
  type(child.terminal, "\x03");
  RunResult r = finish_on_terminal(child);
  EXPECT_EQ(screen + r.screen,
            kClear + announced(packhex(), "/dev/stdin", "out") + "T\n");
  EXPECT_EQ(r.status, kKilledBy + SIGINT);
  EXPECT_TRUE(read_file(dir / "out") == bytes.substr(0, 512));
}

// A shell loop around packhex stops at the first Ctrl+C: the program ends
// by SIGINT, which tells the shell that the user meant to stop.
TEST(Terminal, CtrlCStopsAShellLoopAroundPackhex) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0); // no writer: it waits
  const std::string loop =
      "for n in 1 2; do \"$@\" fifo out$n; done; echo the loop went on";
  std::vector<std::string> args = {"-c", loop, "bash"};
  for (const std::string &word : command_for(packhex().exe))
    args.push_back(word);
  TerminalChild shell = start_on_terminal("/bin/bash", args, on_terminal(dir));
  std::string screen = read_until(shell.terminal, "Трансляция\n");
  type(shell.terminal, "\x03");
  RunResult r = finish_on_terminal(shell);
  EXPECT_EQ(r.status, kKilledBy + SIGINT);
  EXPECT_EQ((screen + r.screen).find("the loop went on"), std::string::npos);
  EXPECT_EQ(screen + r.screen, kClear + announced(packhex(), "fifo", "out1"));
}

} // namespace
