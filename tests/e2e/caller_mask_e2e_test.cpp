// A caller that starts a program with SIGALRM blocked, the signal of the
// give-up timer: a write to a reader that stopped is still given up after
// a break, and a SIGALRM that another process sends is still not acted on,
// as the caller's mask had it.
#include "screen.h"
#include "test_support.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// In the child, before the program: SIGALRM blocked, and with `pending`
// one sent already, which waits for the program.
void block_alarm(bool pending) {
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_BLOCK, &alarm, nullptr);
  if (pending) raise(SIGALRM);
}

struct Stalled {
  Child child;
  int reader;
};

// The program writing into a FIFO of 4 KiB that nobody reads, seen to wait
// in the write: dumphex the dump of 6000 bytes a line at a time, packhex a
// block of 6000 bytes.
Stalled start_stalled(const TempDir &dir, const ProgramUnderTest &p,
                      bool pending) {
  std::string bytes = random_bytes(6000, 41), input = bytes;
  if (p.name == "packhex") {
    input.clear();
    for (char byte : bytes) {
      char token[4];
      std::snprintf(token, sizeof token, "%02X ",
                    static_cast<unsigned char>(byte));
      input += token;
    }
  }
  write_file(dir / "in", input);
  EXPECT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
  int reader = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  RunOptions options = in_folder(dir.path());
  options.in_child = [pending] { block_alarm(pending); };
  Child child = start_executable(p.exe, {"-q", "in", "out"}, options);
  EXPECT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
  return {child, reader};
}

// The program's status, once nothing came on standard error.
int finish(Stalled &s) {
  int status = wait_at_most(s.child.pid, 2);
  EXPECT_EQ(read_until(s.child.stderr_fd, "never"), "");
  close(s.child.stdout_fd);
  close(s.child.stderr_fd);
  close(s.reader);
  return status;
}

// The first tick of the give-up timer, half a second after the signal,
// ends the write; without it the process would wait for good.
TEST(CallersMask, WithSigalrmBlockedAStalledWriteIsStillGivenUp) {
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    SCOPED_TRACE(p->name);
    TempDir dir;
    Stalled s = start_stalled(dir, *p, false);
    kill(s.child.pid, SIGTERM);
    EXPECT_EQ(finish(s), kKilledBy + SIGTERM);
  }
}

// One waiting from before the start, one during the write and one while
// the give-up timer runs: none ends the run or counts as a tick.
TEST(CallersMask, ASigalrmFromOutsideThatTheCallerBlockedIsNotActedOn) {
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    SCOPED_TRACE(p->name);
    TempDir dir;
    Stalled s = start_stalled(dir, *p, true);
    const pid_t pid = s.child.pid;
    EXPECT_FALSE(signal_pending(pid, SIGALRM)); // taken at the start
    kill(pid, SIGALRM);
    EXPECT_TRUE(eventually([&] {
      return !signal_pending(pid, SIGALRM) && sleeps_in(pid, "pipe_write");
    }));
    kill(pid, SIGTERM);
    EXPECT_TRUE(eventually([&] { return !signal_pending(pid, SIGTERM); }));
    // Where the tick came first, the run has ended by SIGTERM already.
    kill(pid, SIGALRM);
    EXPECT_EQ(finish(s), kKilledBy + SIGTERM);
  }
}

} // namespace
