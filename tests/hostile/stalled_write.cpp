// Starting a program on a FIFO that takes 4 KiB and is not read.
#include "stalled_write.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Catches a program in the middle of an output write, so that a test can act on it there. Each
// starter puts an input file in the temporary folder and hands over to start_on_fifo, which
// returns once the program sleeps in the pipe write. Input and expected output both come from
// block_bytes, which therefore has to repeat itself for equal n.
std::string block_bytes(std::size_t n) {
  return random_bytes(n, 31);
}

namespace {

WaitingWrite start_on_fifo(const TempDir &dir, const std::string &exe,
                           const std::vector<std::string> &args,
                           const std::function<void()> &in_child) {
  EXPECT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
  // Opened before the program starts, because opening a FIFO for writing waits for a reader.
  // O_CLOEXEC keeps this end out of the program, so the test holds the only one.
  int reader = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  RunOptions options = in_folder(dir.path());
  options.in_child = in_child;
  Child child = start_executable(exe, args, options);
  EXPECT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
  return {reader, child};
}

} // namespace

WaitingWrite start_block_write(const TempDir &dir, std::size_t tokens,
                               bool quiet, bool last,
                               const std::function<void()> &in_child) {
  std::string line;
  for (char byte : block_bytes(tokens)) {
    char token[4];
    // Three characters and the final zero fill the token; the cast stops a byte like FF from being
    // sign-extended.
    std::snprintf(token, sizeof token, "%02X ",
                  static_cast<unsigned char>(byte));
    line += token;
  }
  write_file(dir / "in", line + "\r\n" + (last ? "" : line + "\r\n"));
  std::vector<std::string> args = {"in", "out"};
  if (quiet) args.push_back("-q");
  return start_on_fifo(dir, HEXPAIR_PACKHEX, args, in_child);
}

WaitingWrite start_line_write(const TempDir &dir,
                              const std::function<void()> &in_child) {
  write_file(dir / "in", block_bytes(6000));
  return start_on_fifo(dir, HEXPAIR_DUMPHEX, {"in", "out"}, in_child);
}

// A dump line has 16 * 3 + 2 = 50 characters, so 81 lines leave 46 of the 4096 bytes, too few for
// another.
std::vector<StalledWriter> stalled_writers() {
  return {
      {"packhex",
       [](const TempDir &dir, const std::function<void()> &in_child) {
         return start_block_write(dir, 6000, false, false, in_child);
       },
       block_bytes(6000).substr(0, 4096)},
      {"dumphex", start_line_write,
       reference_dump(block_bytes(6000)).substr(0, 81 * 50)},
  };
}
