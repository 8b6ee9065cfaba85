// The break key at random moments: packhex reads a listing of dump lines
// from a FIFO while SIGINT arrives at a random time. Every run ends with
// status 0 or 130 and an output of whole 512-byte blocks, never part of one.
#include "test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRuns = 200;
constexpr int kLines = 100; // 1,600 bytes: three blocks of 512, then 64

// Writes the listing a line at a time with short pauses, so that the
// conversion runs while the signal may come, then closes: the end of input.
void feed(int fd, const std::string &listing) {
  for (std::size_t at = 0; at < listing.size(); at += 50) {
    if (write(fd, listing.data() + at, 50) != 50) break;
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  close(fd);
}

struct Outcome {
  int raw_status;
  std::string screen;
  std::string output;
};

Outcome one_run(const TempDir &dir, const std::string &listing,
                std::chrono::microseconds delay) {
  const std::string fifo = dir / "fifo", out = dir / "out";
  unlink(out.c_str());
  // Read and write: the open does not wait, and the FIFO keeps a writer
  // until the whole listing is in, so packhex never sees an early end.
  int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  Child child = start_executable(HEXPAIR_PACKHEX, {fifo, out});
  std::string screen;
  char buf[4096];
  // The banner shows that the break handler is in place.
  ssize_t n = read(child.stdout_fd, buf, sizeof buf);
  if (n > 0) screen.append(buf, static_cast<std::size_t>(n));
  std::thread feeder(feed, fd, std::cref(listing));
  std::this_thread::sleep_for(delay);
  kill(child.pid, SIGINT);
  while ((n = read(child.stdout_fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    screen.append(buf, static_cast<std::size_t>(n));
  }
  feeder.join();
  close(child.stdout_fd);
  int st = 0;
  while (waitpid(child.pid, &st, 0) < 0 && errno == EINTR) {
  }
  return {st, screen, file_exists(out) ? read_file(out) : std::string()};
}

TEST(BreakUnderLoad, LeavesWholeBlocksOnly) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string bytes = random_bytes(kLines * 16, 41);
  const std::string listing = reference_dump(bytes);
  std::mt19937 gen(42);
  // A clean run takes about kLines * 70 us; the signal falls in or after it.
  std::uniform_int_distribution<int> delay_us(0, kLines * 90);
  int broken_midway = 0, completed = 0;
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    Outcome o = one_run(dir, listing, std::chrono::microseconds(delay_us(gen)));
    ASSERT_TRUE(WIFEXITED(o.raw_status))
        << "ended by signal " << WTERMSIG(o.raw_status);
    int status = WEXITSTATUS(o.raw_status);
    const std::string mark = "Трансляция\n";
    const std::size_t at = o.screen.find(mark);
    const std::string tail =
        at == std::string::npos ? "" : o.screen.substr(at + mark.size());
    if (status == 0) {
      ++completed;
      EXPECT_TRUE(o.output == bytes);
      EXPECT_EQ(tail, "TTTT");
      continue;
    }
    ASSERT_EQ(status, 130);
    // Whole blocks of 512, or everything once the last block is out.
    EXPECT_TRUE(o.output.size() % 512 == 0 || o.output.size() == bytes.size())
        << o.output.size();
    EXPECT_TRUE(o.output == bytes.substr(0, o.output.size()));
    if (at == std::string::npos) {
      EXPECT_EQ(o.output, ""); // stopped before the conversion began
      continue;
    }
    // Each block is followed by its mark; the break stops the mark of the
    // block written last, and nothing follows.
    std::size_t blocks = (o.output.size() + 511) / 512;
    ASSERT_GE(blocks, 1u);
    EXPECT_EQ(tail, std::string(blocks - 1, 'T'));
    if (o.output.size() < bytes.size()) ++broken_midway;
  }
  std::printf("%d runs: %d completed, %d broken after a block\n", kRuns,
              completed, broken_midway);
  EXPECT_GT(broken_midway, 0); // the signal did fall inside conversions
}

} // namespace
