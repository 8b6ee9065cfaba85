// SIGINT, SIGTERM and SIGHUP at the ends of a run that wait: a screen
// write on a full pipe, the line on standard error, a terminal stopped with
// Ctrl+S, a block write to a file, a block or line write to a reader that
// has stopped. Each moment is found in /proc or in the file system, not
// from a clock: the signal is sent once the process is seen there.
#include "endless_input.h"
#include "stalled_write.h"
#include "test_support.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::string signal_name(int sig) {
  return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// The signal mask of a /proc status line ("SigCgt:", "SigIgn:").
unsigned long long signal_mask(pid_t pid, const std::string &field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":"))
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  return 0;
}

bool in_mask(unsigned long long mask, int sig) {
  return (mask >> (sig - 1)) & 1;
}

// The output holds whole blocks of the bytes only.
void expect_whole_blocks(const std::string &output, const std::string &bytes) {
  EXPECT_EQ(output.size() % 512, 0u) << output.size() << " bytes";
  EXPECT_TRUE(output == bytes.substr(0, output.size()));
}

// Both programs take the three, and SIGPIPE and SIGXFSZ, each unless the
// caller ignored it; SIGQUIT keeps its default (a core, for debugging), and
// so does SIGALRM until the give-up timer first runs. A signal while the
// input keeps the program waiting ends it at once.
TEST(Signals, BothTakeThemUnlessIgnored) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0); // no writer: it waits
  for (const char *exe : {HEXPAIR_PACKHEX, HEXPAIR_DUMPHEX}) {
    SCOPED_TRACE(exe);
    RunOptions options = in_folder(dir.path());
    options.in_child = [] { std::signal(SIGTERM, SIG_IGN); }; // as nohup does
    Child child = start_executable(exe, {"fifo", "out"}, options);
    ASSERT_TRUE(
        eventually([&] { return sleeps_in(child.pid, "wait_for_partner"); }));
    unsigned long long caught = signal_mask(child.pid, "SigCgt");
    unsigned long long ignored = signal_mask(child.pid, "SigIgn");
    for (int sig : {SIGINT, SIGHUP, SIGPIPE, SIGXFSZ})
      EXPECT_TRUE(in_mask(caught, sig)) << sig;
    for (int sig : {SIGQUIT, SIGALRM})
      EXPECT_FALSE(in_mask(caught, sig) || in_mask(ignored, sig)) << sig;
    EXPECT_FALSE(in_mask(caught, SIGTERM));
    EXPECT_TRUE(in_mask(ignored, SIGTERM));
    kill(child.pid, SIGTERM); // ignored: it goes on waiting
    kill(child.pid, SIGHUP);
    EXPECT_EQ(wait_at_most(child.pid, 1), kKilledBy + SIGHUP);
    EXPECT_EQ(read_until(child.stderr_fd, "never"), "");
    close(child.stdout_fd);
    close(child.stderr_fd);
  }
}

// Standard output a pipe of 4 KiB that nobody reads: after some 3,800 marks
// the screen write waits, with whole blocks in the output. Each signal ends
// the run at once, by that signal.
TEST(Signals, WhileTheScreenWaitsOnAFullPipe) {
  const std::string bytes = random_bytes(6000 * 512, 21);
  TempDir dir;
  write_file(dir / "in", reference_dump(bytes));
  for (int sig : kSignals) {
    SCOPED_TRACE(signal_name(sig));
    RunOptions options = in_folder(dir.path());
    options.in_child = [] { fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096); };
    Child child = start_executable(HEXPAIR_PACKHEX, {"in", "out"}, options);
    ASSERT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
    kill(child.pid, sig);
    EXPECT_EQ(wait_at_most(child.pid, 1), kKilledBy + sig);
    close(child.stdout_fd);
    EXPECT_EQ(read_until(child.stderr_fd, "never"), "");
    close(child.stderr_fd);
    std::string output = read_file(dir / "out");
    EXPECT_GT(output.size(), 0u);
    expect_whole_blocks(output, bytes);
  }
}

// Standard error a full FIFO: the line for an invalid token waits.
TEST(Signals, WhileTheLineOnStandardErrorWaits) {
  TempDir dir;
  write_file(dir / "in", "41 4G\r\n");
  const std::string fifo = dir / "errors";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  RunOptions options = in_folder(dir.path());
  options.in_child = [fifo] {
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    const std::string full(4096, 'x');
    if (fd < 0 || write(fd, full.data(), full.size()) != 4096) _exit(120);
    fcntl(fd, F_SETFL, 0);
    dup2(fd, STDERR_FILENO);
  };
  Child child = start_executable(HEXPAIR_PACKHEX, {"in", "out"}, options);
  ASSERT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
  kill(child.pid, SIGINT);
  EXPECT_EQ(wait_at_most(child.pid, 1), kKilledBy + SIGINT);
  EXPECT_EQ(after_announcement(read_until(child.stdout_fd, "never")),
            invalid_input_message(1));
  close(child.stdout_fd);
  close(child.stderr_fd);
  close(reader);
  EXPECT_EQ(read_file(dir / "out"), "");
}

// A terminal whose output is stopped with Ctrl+S: the mark after the
// second block waits, and Ctrl+C ends the run. The listing comes through a
// FIFO, block by block, so that the moment is the test's own.
TEST(Signals, CtrlCOnATerminalStoppedWithCtrlS) {
  const std::string bytes = random_bytes(3 * 512, 22);
  const std::string listing = reference_dump(bytes);
  const std::size_t block = 32 * 50; // the listing of one block
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "in").c_str(), 0600), 0);
  int feed = open((dir / "in").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  TerminalChild child =
      start_on_terminal(HEXPAIR_PACKHEX, {"in", "out"}, options);
  ASSERT_EQ(write(feed, listing.data(), block + 50), // and a line more
            static_cast<ssize_t>(block + 50));
  read_until(child.terminal, "Трансляция\nT");
  // Output stopped as Ctrl+S stops it, at once: the typed key would be
  // taken by the terminal only some time later.
  int slave = open(ptsname(child.terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  ASSERT_EQ(write(feed, listing.data() + block + 50, block),
            static_cast<ssize_t>(block));
  // The terminal's writer waits in wait_woken until output is started again.
  ASSERT_TRUE(eventually([&] { return sleeps_in(child.pid, "wait_woken"); }))
      << "packhex never waited on the stopped terminal";
  ASSERT_EQ(write(child.terminal, "\x03", 1), 1);
  RunResult r = finish_on_terminal(child, 1);
  close(slave);
  close(feed);
  EXPECT_EQ(r.status, kKilledBy + SIGINT);
  EXPECT_TRUE(read_file(dir / "out") == bytes.substr(0, 2 * 512));
}

// True once the process has ended and waits to be reaped.
bool ended(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.compare(paren + 2, 1, "Z") == 0;
}

// Bytes waiting to be read from the terminal whose master side is given.
int typed_ahead(int master) {
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int n = -1;
  ioctl(slave, FIONREAD, &n);
  close(slave);
  return n;
}

// Reading a terminal, which waits for the next line: Ctrl+C ends the run
// at once, with the whole lines or blocks written before. dumphex has
// written the line of the 16 characters typed and waits for a record after
// the line end, packhex has written the block of the first 32 lines.
TEST(Signals, CtrlCWhileATerminalIsRead) {
  const std::string bytes = random_bytes(33 * 16, 24);
  const std::string digits = "0123456789ABCDEF";
  struct Case {
    const char *exe;
    std::string typed, output;
  };
  const Case cases[] = {
      {HEXPAIR_DUMPHEX, digits + "\n", reference_dump(digits)},
      {HEXPAIR_PACKHEX, reference_dump(bytes, {"\n"}), bytes.substr(0, 512)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.exe);
    TempDir dir;
    TerminalChild child =
        start_on_terminal(c.exe, {"-", "out"}, in_folder(dir.path()));
    read_until(child.terminal, "Трансляция\n");
    ASSERT_TRUE(eventually([&] { return sleeps_in(child.pid, "wait_woken"); }));
    // The typed bytes reach the line discipline later than the write here
    // returns, and a Ctrl+C before them would discard them: the program
    // has read them all, and waits for more, before it is sent.
    const long long before = bytes_read(child.pid);
    ASSERT_EQ(write(child.terminal, c.typed.data(), c.typed.size()),
              static_cast<ssize_t>(c.typed.size()));
    ASSERT_TRUE(eventually([&] {
      return bytes_read(child.pid) - before ==
                 static_cast<long long>(c.typed.size()) &&
             typed_ahead(child.terminal) == 0 &&
             sleeps_in(child.pid, "wait_woken");
    }));
    ASSERT_EQ(write(child.terminal, "\x03", 1), 1);
    RunResult r = finish_on_terminal(child, 10);
    EXPECT_EQ(r.status, kKilledBy + SIGINT);
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(read_file(dir / "out") == c.output)
        << read_file(dir / "out").size() << " bytes";
  }
}

// One block of 24 MiB, written to a file in one call: the signal comes
// once the file is seen to grow, and the block is finished first.
TEST(Signals, DuringABlockWriteToAFileTheBlockIsFinished) {
  constexpr std::size_t kBlock = 24 << 20;
  TempDir dir;
  std::string listing;
  listing.reserve(2 * kBlock + 8);
  for (std::size_t i = 0; i < kBlock; ++i)
    listing += "5 ";
  write_file(dir / "in", listing + "\r\n; the next line\r\n41 G\r\n");
  listing.clear();
  const std::string out = dir / "out";
  for (int sig : kSignals) {
    SCOPED_TRACE(signal_name(sig));
    unlink(out.c_str());
    Child child = start_executable(HEXPAIR_PACKHEX, {"-q", "in", "out"},
                                   in_folder(dir.path()));
    off_t seen = 0;
    ASSERT_TRUE(eventually(
        [&] {
          struct stat st {};
          if (stat(out.c_str(), &st) == 0) seen = st.st_size;
          return seen > 0;
        },
        60));
    kill(child.pid, sig);
    EXPECT_LT(static_cast<std::size_t>(seen), kBlock) << "sent too late";
    EXPECT_EQ(wait_at_most(child.pid, 10), kKilledBy + sig);
    close(child.stdout_fd);
    close(child.stderr_fd);
    std::string output = read_file(out);
    EXPECT_EQ(output.size(), kBlock);
    EXPECT_TRUE(output == std::string(kBlock, '\x05'));
  }
}

// A block or line write to a FIFO whose reader has stopped reading cannot
// be finished: the signal ends the run within a second, by that signal (by
// the first, when two come).
TEST(Signals, AWriteToAStoppedReaderIsGivenUpWithinASecond) {
  struct Case {
    std::vector<int> signals;
    int ends_by;
  };
  const std::vector<Case> cases = {
      {{SIGINT}, SIGINT},
      {{SIGTERM}, SIGTERM},
      {{SIGHUP}, SIGHUP},
      {{SIGHUP, SIGINT}, SIGHUP},
  };
  for (const StalledWriter &w : stalled_writers())
    for (const Case &c : cases) {
      SCOPED_TRACE(w.name + ", " + signal_name(c.signals[0]) + " first");
      TempDir dir;
      auto [reader, child] = w.start(dir, {});
      const auto sent = std::chrono::steady_clock::now();
      for (int sig : c.signals)
        kill(child.pid, sig);
      EXPECT_EQ(wait_at_most(child.pid, 1), kKilledBy + c.ends_by);
      // At the first tick, half a second on: the bytes taken before the
      // signal do not count as the reader's progress.
      EXPECT_LT(std::chrono::steady_clock::now() - sent,
                std::chrono::milliseconds(900));
      // The reader sees the stream end after what was taken.
      EXPECT_TRUE(read_until(reader, "never") == w.taken);
      EXPECT_EQ(read_until(child.stderr_fd, "never"), "");
      close(reader);
      close(child.stdout_fd);
      close(child.stderr_fd);
    }
}

// The first signal starts the give-up time, and later ones do not put it
// off: a signal every fifth of a second still ends the stalled write at the
// first tick, half a second after the first.
TEST(Signals, LaterSignalsDoNotPutOffTheGiveUp) {
  using std::chrono::steady_clock;
  for (const StalledWriter &w : stalled_writers())
    for (int sig : kSignals) {
      SCOPED_TRACE(w.name + ", " + signal_name(sig));
      TempDir dir;
      auto [reader, child] = w.start(dir, {});
      const auto first = steady_clock::now();
      int raw = 0;
      bool ended = false;
      for (int i = 0; i < 15 && !ended; ++i) {
        kill(child.pid, sig);
        const auto next = steady_clock::now() + std::chrono::milliseconds(200);
        while (!ended && steady_clock::now() < next) {
          ended = waitpid(child.pid, &raw, WNOHANG) == child.pid;
          usleep(1000);
        }
      }
      const auto took = steady_clock::now() - first;
      EXPECT_TRUE(ended) << "still running after 15 signals";
      int status = !ended             ? wait_at_most(child.pid, 10)
                   : WIFSIGNALED(raw) ? kKilledBy + WTERMSIG(raw)
                                      : WEXITSTATUS(raw);
      EXPECT_EQ(status, kKilledBy + sig);
      EXPECT_LT(took, std::chrono::milliseconds(1200));
      EXPECT_TRUE(read_until(reader, "never") == w.taken);
      EXPECT_EQ(read_until(child.stderr_fd, "never"), "");
      close(reader);
      close(child.stdout_fd);
      close(child.stderr_fd);
    }
}

// A reader that goes on reading, slowly: the block is finished however
// long it takes, and the run ends by the signal after it.
TEST(Signals, AReaderThatGoesOnReadingGetsTheWholeBlock) {
  TempDir dir;
  auto [reader, child] = start_block_write(dir, 60000);
  kill(child.pid, SIGTERM);
  // A page each tenth of a second: some one and a half seconds for the
  // block, five times as often as the half second without a byte that
  // gives up.
  std::string output;
  for (int empty = 0; empty < 20;) {
    char page[4096];
    ssize_t n = read(reader, page, sizeof page);
    if (n > 0) {
      output.append(page, static_cast<std::size_t>(n));
      empty = 0;
    } else if (n == 0) {
      break; // the writer is gone
    } else {
      ++empty;
    }
    usleep(100000);
  }
  close(reader);
  EXPECT_EQ(wait_at_most(child.pid, 10), kKilledBy + SIGTERM);
  close(child.stdout_fd);
  close(child.stderr_fd);
  EXPECT_EQ(output.size(), 60000u);
  EXPECT_TRUE(output == block_bytes(60000));
}

// A reader that reads on past the first half second after the signal and
// then stops: each tick of the give-up timer looks at the half second
// before it, so the run still ends within a second of the stop.
TEST(Signals, AReaderThatStopsLaterIsGivenUpWithinASecondOfTheStop) {
  using std::chrono::steady_clock;
  TempDir dir;
  auto [reader, child] = start_block_write(dir, 60000);
  kill(child.pid, SIGTERM);
  const auto sent = steady_clock::now();
  std::size_t taken = 0;
  while (steady_clock::now() - sent < std::chrono::milliseconds(700)) {
    char page[4096];
    ssize_t n = read(reader, page, sizeof page);
    if (n > 0) taken += static_cast<std::size_t>(n);
    usleep(100000);
  }
  const auto stopped = steady_clock::now();
  EXPECT_EQ(wait_at_most(child.pid, 10), kKilledBy + SIGTERM);
  EXPECT_LT(steady_clock::now() - stopped, std::chrono::milliseconds(1500));
  EXPECT_GT(taken, 4096u); // the reader took bytes past the pipe's first fill
  EXPECT_LT(taken + read_until(reader, "never").size(), 60000u);
  close(reader);
  close(child.stdout_fd);
  close(child.stderr_fd);
}

// With -q nothing is printed, but the run still ends where the mark would
// have been: after the last block, by the signal.
TEST(Signals, WithQuietTheRunEndsWhereTheMarkWouldBe) {
  TempDir dir;
  auto [reader, child] = start_block_write(dir, 6000, true, true);
  auto [taken, output] = signal_and_drain(child.pid, SIGINT, reader);
  EXPECT_TRUE(taken);
  EXPECT_EQ(wait_at_most(child.pid, 10), kKilledBy + SIGINT);
  EXPECT_EQ(read_until(child.stdout_fd, "never"), "");
  close(child.stdout_fd);
  close(child.stderr_fd);
  EXPECT_TRUE(output == block_bytes(6000)) << output.size() << " bytes";
}

// Keys typed ahead on the terminal are thrown away when a signal ends the
// run, so that they do not reach the shell as a command: here SIGTERM,
// while packhex waits for its listing from a FIFO.
TEST(Signals, TypedKeysAreThrownAwayWhenASignalEndsTheRun) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "in").c_str(), 0600), 0); // no writer: it waits
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  TerminalChild child =
      start_on_terminal(HEXPAIR_PACKHEX, {"in", "out"}, options);
  read_until(child.terminal, "Трансляция\n");
  ASSERT_EQ(write(child.terminal, "rm -rf x\n", 9), 9);
  ASSERT_TRUE(eventually([&] { return typed_ahead(child.terminal) == 9; }));
  ASSERT_TRUE(
      eventually([&] { return sleeps_in(child.pid, "wait_for_partner"); }));
  kill(child.pid, SIGTERM);
  EXPECT_TRUE(eventually([&] { return ended(child.pid); }));
  EXPECT_EQ(typed_ahead(child.terminal), 0);
  RunResult r = finish_on_terminal(child, 10);
  EXPECT_EQ(r.status, kKilledBy + SIGTERM);
}

// On a terminal a run that a signal ends at a mark still ends the screen's
// line, so that the prompt starts on a line of its own: 32 dump lines and
// their mark, then a block to a FIFO that waits, the signal, the reader.
TEST(Signals, OnATerminalTheLineIsEndedAfterABreakAtAMark) {
  std::string listing = reference_dump(random_bytes(32 * 16, 23));
  for (int i = 0; i < 6000; ++i)
    listing += "41 ";
  TempDir dir;
  write_file(dir / "in", listing + "\r\n; the end\r\n");
  ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
  int reader = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  TerminalChild child =
      start_on_terminal(HEXPAIR_PACKHEX, {"in", "out"}, options);
  std::string screen = read_until(child.terminal, "Трансляция\nT");
  // The first block went to the FIFO; the second waits for room there.
  ASSERT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
  ASSERT_EQ(write(child.terminal, "ls\n", 3), 3);
  ASSERT_TRUE(eventually([&] { return typed_ahead(child.terminal) == 3; }));
  auto [taken, output] = signal_and_drain(child.pid, SIGINT, reader);
  EXPECT_TRUE(taken);
  EXPECT_TRUE(eventually([&] { return ended(child.pid); }));
  EXPECT_EQ(typed_ahead(child.terminal), 0); // the keys typed ahead are gone
  RunResult r = finish_on_terminal(child, 10);
  EXPECT_EQ(r.status, kKilledBy + SIGINT);
  screen += r.screen;
  EXPECT_EQ(screen.substr(screen.size() - 3), "\nT\n");
  EXPECT_EQ(output.size(), 512u + 6000u);
}

} // namespace
