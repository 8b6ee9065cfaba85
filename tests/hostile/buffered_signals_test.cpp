// SIGINT, SIGTERM and SIGHUP in runs with --buffered: what is converted is
// written whole and then the process dies by the signal, in both programs;
// a reader that has stopped is given up; a wait for input ends at once.
#include "test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

const std::string kZeroLine =
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \r\n";

// A listing of `lines` lines of sixteen zero bytes.
std::string zero_listing(std::size_t lines) {
  std::string listing;
  listing.reserve(lines * kZeroLine.size());
  for (std::size_t i = 0; i < lines; ++i)
    listing += kZeroLine;
  return listing;
}

// Reads a FIFO's reader, opened without blocking, until its writer has come
// and gone, handing on each piece read; false when that has not happened
// within the given time. poll reports no end before a writer has come.
bool read_to_writers_end(int reader,
                         const std::function<void(std::string_view)> &took,
                         int seconds = 60) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char page[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{reader, POLLIN, 0};
    if (left.count() <= 0) return false;
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    const ssize_t n = read(reader, page, sizeof page);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    took(std::string_view(page, static_cast<std::size_t>(n)));
  }
}

// Each program converting a large input into a FIFO that the test reads:
// the signal comes once some output has been read, the reader goes on to
// the end, and what it got is whole units of the full result.
TEST(BufferedSignals, WhatIsConvertedIsWrittenWholeThenTheSignalEnds) {
  TempDir dir;
  // 1 GiB of zero bytes without a byte on disk, and 64 MiB of a listing of
  // them: neither run is near its end when the signal comes.
  {
    int fd = open((dir / "zeros").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
  }
  write_file(dir / "zeros.hex", zero_listing((64 << 20) / kZeroLine.size()));
  struct Case {
    const char *exe, *input;
    std::string unit;
  };
  const Case cases[] = {
      {HEXPAIR_DUMPHEX, "zeros", kZeroLine},
      {HEXPAIR_PACKHEX, "zeros.hex", std::string(65536, '\0')}, // a block
  };
  for (const Case &c : cases)
    for (int sig : kSignals) {
      SCOPED_TRACE(std::string(c.exe) + ", signal " + std::to_string(sig));
      unlink((dir / "out").c_str());
      ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
      // The reader is there before the program opens the FIFO, which it
      // does without waiting, and reads without blocking, so that a run
      // that never writes fails the test instead of hanging it.
      int reader =
          open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      Child child = start_executable(
          c.exe, {"-q", "--buffered", c.input, "out"}, in_folder(dir.path()));
      std::string output;
      bool sent = false;
      const bool ended = read_to_writers_end(reader, [&](std::string_view got) {
        output += got;
        if (!sent && output.size() > (1 << 20)) {
          kill(child.pid, sig);
          sent = true;
        }
      });
      close(reader);
      EXPECT_TRUE(ended) << output.size() << " bytes read";
      EXPECT_EQ(wait_at_most(child.pid, 10), kKilledBy + sig);
      close(child.stdout_fd);
      close(child.stderr_fd);
      EXPECT_EQ(output.size() % c.unit.size(), 0u) << output.size();
      bool whole = true;
      for (std::size_t at = 0; whole && at < output.size(); at += c.unit.size())
        whole = output.compare(at, c.unit.size(), c.unit) == 0;
      EXPECT_TRUE(whole);
    }
}

// A write of a piece to a FIFO of 4 KiB that nobody reads: the signal
// gives it up within a second, as without the option.
TEST(BufferedSignals, AWriteToAStoppedReaderIsGivenUpWithinASecond) {
  struct Case {
    const char *exe;
    std::string input;
  };
  const Case cases[] = {
      {HEXPAIR_DUMPHEX, std::string(100000, 'x')},
      {HEXPAIR_PACKHEX, zero_listing(10000)},
  };
  for (const Case &c : cases)
    for (int sig : kSignals) {
      SCOPED_TRACE(std::string(c.exe) + ", signal " + std::to_string(sig));
      TempDir dir;
      write_file(dir / "in", c.input);
      ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
      int reader =
          open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
      Child child = start_executable(c.exe, {"-q", "--buffered", "in", "out"},
                                     in_folder(dir.path()));
      ASSERT_TRUE(
          eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
      const auto start = std::chrono::steady_clock::now();
      kill(child.pid, sig);
      EXPECT_EQ(wait_at_most(child.pid, 2), kKilledBy + sig);
      EXPECT_LT(std::chrono::steady_clock::now() - start,
                std::chrono::milliseconds(1500));
      close(reader);
      close(child.stdout_fd);
      close(child.stderr_fd);
    }
}

// Standard input a FIFO whose writer has sent a little and stays: the
// lines converted are in the output, and a signal during the wait ends the
// run at once, by that signal, with them.
TEST(BufferedSignals, AWaitForInputEndsAtOnceWithTheConvertedLinesOut) {
  struct Case {
    const char *exe;
    std::string sent, written;
  };
  const Case cases[] = {
      {HEXPAIR_DUMPHEX, std::string(40, '\0'), kZeroLine + kZeroLine},
      {HEXPAIR_PACKHEX, "AB CD\r\nEF 01\r\n0", "\xAB\xCD\xEF\x01"},
  };
  for (const Case &c : cases)
    for (int sig : kSignals) {
      SCOPED_TRACE(std::string(c.exe) + ", signal " + std::to_string(sig));
      TempDir dir;
      ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
      RunOptions options = in_folder(dir.path());
      options.stdin_path = dir / "fifo";
      Child child =
          start_executable(c.exe, {"-q", "--buffered", "-", "out"}, options);
      int writer = open((dir / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(write(writer, c.sent.data(), c.sent.size()),
                static_cast<ssize_t>(c.sent.size()));
      EXPECT_TRUE(eventually([&] {
        return file_exists(dir / "out") &&
               read_file(dir / "out").size() == c.written.size() &&
               sleeps_in(child.pid, "pipe_read");
      }));
      kill(child.pid, sig);
      EXPECT_EQ(wait_at_most(child.pid, 2), kKilledBy + sig);
      close(writer);
      close(child.stdout_fd);
      close(child.stderr_fd);
      EXPECT_TRUE(read_file(dir / "out") == c.written);
    }
}

// dumphex --buffered waiting for the writer of a FIFO, and for the bytes
// of a skip on a pipe that its writer keeps open: the signal ends it at
// once, by that signal, before the output is made.
TEST(BufferedSignals, DumphexWaitingToStartEndsAtOnce) {
  for (int sig : kSignals) {
    SCOPED_TRACE(sig);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    Child opening =
        start_executable(HEXPAIR_DUMPHEX, {"-q", "--buffered", "fifo", "out"},
                         in_folder(dir.path()));
    ASSERT_TRUE(
        eventually([&] { return sleeps_in(opening.pid, "wait_for_partner"); }));
    kill(opening.pid, sig);
    EXPECT_EQ(wait_at_most(opening.pid, 2), kKilledBy + sig);
    close(opening.stdout_fd);
    close(opening.stderr_fd);

    RunOptions options = in_folder(dir.path());
    options.stdin_path = dir / "fifo";
    Child skipping = start_executable(
        HEXPAIR_DUMPHEX, {"-q", "--buffered", "--skip=100", "-", "out"},
        options);
    int writer = open((dir / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "0123456789", 10), 10);
    ASSERT_TRUE(
        eventually([&] { return sleeps_in(skipping.pid, "pipe_read"); }));
    kill(skipping.pid, sig);
    EXPECT_EQ(wait_at_most(skipping.pid, 2), kKilledBy + sig);
    close(writer);
    close(skipping.stdout_fd);
    close(skipping.stderr_fd);
    EXPECT_FALSE(file_exists(dir / "out")); // the skip comes before the open
  }
}

} // namespace
