// The break key at every line of a listing: packhex reads dump lines from a
// FIFO, and SIGINT comes once it has taken the first c lines and waits for
// more. The moment is found from the process itself, not from a clock, so
// the outcome is the same on a fast machine and on a slow one: the run ends
// at once, by SIGINT, with the blocks written before and nothing more.
#include "test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kLines = 100; // 1,600 bytes: three blocks of 512, then 64
constexpr std::size_t kLineBytes = 50;
constexpr std::size_t kLinesPerBlock = 32;

std::size_t unread_bytes(int fifo) {
  int n = 0;
  return ioctl(fifo, FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
}

// The screen of a child, read on a thread so that the child never waits on it.
struct ScreenReader {
  explicit ScreenReader(int fd)
      : thread([this, fd] {
          char buf[4096];
          for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            std::lock_guard<std::mutex> lock(mutex);
            screen.append(buf, static_cast<std::size_t>(n));
          }
        }) {}
  std::string now() {
    std::lock_guard<std::mutex> lock(mutex);
    return screen;
  }
  std::string at_end() {
    thread.join();
    return screen;
  }
  std::mutex mutex;
  std::string screen;
  std::thread thread;
};

struct Outcome {
  int raw_status = -1;
  std::string tail; // the screen after "Трансляция\n"
  std::string output;
};

// Blocks written once the first c lines are in and the next byte is awaited:
// a block goes out after every 32nd line, the look-ahead of line c waits.
std::size_t blocks_before_wait(std::size_t c) {
  return c == 0 ? 0 : (c - 1) / kLinesPerBlock;
}

Outcome break_after(const TempDir &dir, const std::string &listing,
                    std::size_t c) {
  const std::string fifo = dir / "fifo", out = dir / "out";
  unlink(out.c_str());
  // Read and write: the open does not wait, and the FIFO keeps a writer
  // until the whole listing is in, so packhex never sees an early end.
  int feed = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(feed, 0);
  Child child = start_executable(HEXPAIR_PACKHEX, {fifo, out});
  close(child.stderr_fd); // a break writes nothing there
  ScreenReader screen(child.stdout_fd);
  std::size_t first = c * kLineBytes;
  EXPECT_EQ(write(feed, listing.data(), first), static_cast<ssize_t>(first));
  // It waits in a read of the FIFO once it has shown the marks so far and
  // taken every byte (pipe_read, or anon_pipe_read on newer kernels).
  const std::string marks_so_far(blocks_before_wait(c), 'T');
  EXPECT_TRUE(eventually([&] {
    return after_announcement(screen.now()) == marks_so_far &&
           unread_bytes(feed) == 0 && sleeps_in(child.pid, "pipe_read");
  })) << "packhex never came to wait for line "
      << c + 1;
  kill(child.pid, SIGINT);

  const std::string rest = listing.substr(first);
  EXPECT_EQ(write(feed, rest.data(), rest.size()),
            static_cast<ssize_t>(rest.size()));
  close(feed);
  Outcome o;
  o.tail = after_announcement(screen.at_end());
  close(child.stdout_fd);
  while (waitpid(child.pid, &o.raw_status, 0) < 0 && errno == EINTR) {
  }
  o.output = file_exists(out) ? read_file(out) : std::string();
  return o;
}

TEST(BreakKey, AtEveryLineLeavesWholeBlocksOnly) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string bytes = random_bytes(kLines * 16, 41);
  const std::string listing = reference_dump(bytes);
  for (std::size_t c = 0; c <= kLines; ++c) {
    SCOPED_TRACE("break after line " + std::to_string(c));
    Outcome o = break_after(dir, listing, c);
    ASSERT_TRUE(WIFSIGNALED(o.raw_status)) << "exit " << o.raw_status;
    EXPECT_EQ(WTERMSIG(o.raw_status), SIGINT);
    std::size_t blocks = blocks_before_wait(c);
    std::size_t length = blocks * 512;
    EXPECT_EQ(o.tail, std::string(blocks, 'T'));

    EXPECT_EQ(o.output.size(), length);
    EXPECT_TRUE(o.output == bytes.substr(0, length));
    if (testing::Test::HasFailure()) return;
  }
}

} // namespace
