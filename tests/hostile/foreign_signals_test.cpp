// Signals the programs use for themselves, sent by another process: SIGALRM
// (the give-up timer's), SIGPIPE and SIGXFSZ (the kernel's, for a write
// that fails). Each is what it is without the program: death by it at once,
// whatever the program is doing, or nothing where the caller ignored it;
// and the program's own timer still works.
#include "endless_input.h"
#include "stalled_write.h"
#include "test_support.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kForeign[] = {SIGALRM, SIGPIPE, SIGXFSZ};

// SIGXFSZ's default leaves a core: none is written into the test's folder.
void no_core() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// A program at one of the moments, and what else the test must end.
struct Started {
  Child child;
  int reader = -1;   // of the output FIFO, when it has one
  std::string taken; // what that reader gets: whole blocks or lines
  Feed feed;
};

// Waiting for its input: a FIFO with no writer.
Started waiting_for_input(const TempDir &dir, const std::string &exe,
                          const std::function<void()> &in_child) {
  EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  RunOptions options = in_folder(dir.path());
  options.in_child = in_child;
  Started s{start_executable(exe, {"fifo", "out"}, options), -1, {}, {}};
  EXPECT_TRUE(
      eventually([&] { return sleeps_in(s.child.pid, "wait_for_partner"); }));
  return s;
}

// An unbuffered run, converting input without end into /dev/null: dumphex reads
// /dev/zero, packhex a listing from a pipe. The signal comes once it has
// read a good deal.
Started converting(const TempDir &dir, const std::string &exe,
                   const std::function<void()> &in_child) {
  RunOptions options = in_folder(dir.path());
  Started s;
  if (exe == HEXPAIR_DUMPHEX) {
    options.in_child = in_child;
    s.child = start_executable(exe, {"-q", "/dev/zero", "/dev/null"}, options);
  } else {
    s.feed = endless_listing();
    int fd = s.feed.fd;
    options.in_child = [fd, in_child] {
      dup2(fd, STDIN_FILENO);
      in_child();
    };
    s.child = start_executable(exe, {"-q", "-", "/dev/null"}, options);
    close(s.feed.fd);
  }
  EXPECT_TRUE(eventually([&] { return bytes_read(s.child.pid) > 1 << 20; }));
  return s;
}

// A write that waits on a reader that takes nothing.
Started stalled_write(const TempDir &dir, const std::string &exe,
                      const std::function<void()> &in_child) {
  for (const StalledWriter &w : stalled_writers())
    if (exe.ends_with(w.name)) {
      WaitingWrite write = w.start(dir, in_child);
      return {write.child, write.reader, w.taken, {}};
    }
  throw std::logic_error("no such program");
}

using Start = Started (*)(const TempDir &, const std::string &,
                          const std::function<void()> &);
const std::pair<const char *, Start> kMoments[] = {
    {"waiting for input", waiting_for_input},
    {"converting", converting},
    {"in a stalled write", stalled_write},
};

// Ends what the start left behind; gives the program's status, and checks
// that nothing came on standard error and what the reader got.
int finish(Started &s, int seconds) {
  int status = wait_at_most(s.child.pid, seconds);
  EXPECT_EQ(read_until(s.child.stderr_fd, "never"), "");
  close(s.child.stdout_fd);
  close(s.child.stderr_fd);
  if (s.reader >= 0) {
    EXPECT_TRUE(read_until(s.reader, "never") == s.taken);
    close(s.reader);
  }
  if (s.feed.pid > 0) stop_feed(s.feed);
  return status;
}

TEST(ForeignSignals, KillAtOnceWhateverTheProgramDoes) {
  for (const char *exe : {HEXPAIR_PACKHEX, HEXPAIR_DUMPHEX})
    for (const auto &[moment, start] : kMoments)
      for (int sig : kForeign) {
        SCOPED_TRACE(std::string(exe) + ", " + moment + ", " + strsignal(sig));
        TempDir dir;
        Started s = start(dir, exe, no_core);
        kill(s.child.pid, sig);
        EXPECT_EQ(finish(s, 1), kKilledBy + sig);
      }
}

// While the program's own timer runs (a break came during a stalled write)
// a SIGALRM from outside is no tick of it.
TEST(ForeignSignals, ASigalrmDuringTheGiveUpIsNoTickOfTheTimer) {
  for (const StalledWriter &w : stalled_writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    WaitingWrite write = w.start(dir, {});
    Started s{write.child, write.reader, w.taken, {}};
    kill(s.child.pid, SIGTERM);
    ASSERT_TRUE(eventually([&] {
      return !signal_pending(s.child.pid, SIGTERM) &&
             sleeps_in(s.child.pid, "pipe_write");
    }));
    kill(s.child.pid, SIGALRM);
    EXPECT_EQ(finish(s, 1), kKilledBy + SIGALRM);
  }
}

// One the caller ignored stays ignored, and the give-up timer still ends a
// stalled write after a break.
TEST(ForeignSignals, IgnoredByTheCallerTheyStayIgnored) {
  for (const StalledWriter &w : stalled_writers())
    for (int sig : kForeign) {
      SCOPED_TRACE(w.name + ", " + strsignal(sig));
      TempDir dir;
      WaitingWrite write = w.start(dir, [sig] { std::signal(sig, SIG_IGN); });
      Started s{write.child, write.reader, w.taken, {}};
      kill(s.child.pid, sig);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(waitpid(s.child.pid, nullptr, WNOHANG), 0) << "it ended";
      kill(s.child.pid, SIGTERM);
      kill(s.child.pid, sig); // also while the timer runs
      EXPECT_EQ(finish(s, 2), kKilledBy + SIGTERM);
    }
}

} // namespace
