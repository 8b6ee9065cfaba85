// A reader of the output that leaves ends the run as it ends every filter:
// the process dies by SIGPIPE, with nothing on standard error and no error
// report, whether the output is standard output (under -q), a FIFO, a
// socket, or a TCP connection that is reset (ECONNRESET). Started with
// SIGPIPE ignored, the program reports the failure with 51, as coreutils
// do.
#include "test_support.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the program writes and where the test reads it.
struct Output {
  std::vector<std::string> args; // the names after the options
  int program_end = -1;          // becomes the program's standard output
  int reader = -1;               // -1: the program's standard output
  bool reset = false;            // leave with a TCP reset
};

Output standard_output() {
  return {{"-q", "in", "-"}};
}

// A FIFO of 4 KiB: what it holds when the reader leaves adds at most eight
// blocks, and so eight marks, to those of the bytes read, which keeps the
// screen's marks on one line (the default 64 KiB would hold 128 blocks).
Output fifo(const TempDir &dir) {
  if (mkfifo((dir / "out").c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo failed");
  int reader = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0 || fcntl(reader, F_SETPIPE_SZ, 4096) != 4096)
    throw std::runtime_error("no FIFO of 4 KiB");
  return {{"in", "out"}, -1, reader};
}

Output unix_socket() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    throw std::runtime_error("socketpair failed");
  return {{"-q", "in", "-"}, pair[0], pair[1]};
}

// A connection on the loopback with small buffers, so that the output
// cannot all fit in them before the reader leaves.
Output tcp_connection() {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int small = 4096;
  setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr *>(&at), &length) != 0)
    throw std::runtime_error("no loopback listener");
  int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  if (connect(client, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0)
    throw std::runtime_error("connect failed");
  int server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  return {{"-q", "in", "-"}, client, server, true};
}

// Reads at least n bytes, or what comes within ten seconds.
std::string read_some(int fd, std::size_t n) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t r = read(fd, buf, sizeof buf);
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
  }
  return got;
}

void leave(int fd, bool reset) {
  if (reset) {
    linger at_once{1, 0}; // a close with unread bytes then sends a reset
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
  }
  close(fd);
}

struct Program {
  std::string exe, name, input, output;
};

std::vector<Program> programs() {
  const std::string bytes = random_bytes(1 << 20, 12);
  const std::string listing = reference_dump(bytes);
  return {{HEXPAIR_DUMPHEX, "dumphex", bytes, listing},
          {HEXPAIR_PACKHEX, "packhex", listing, bytes}};
}

struct Kind {
  const char *name;
  std::function<Output(const TempDir &)> make;
  // The reason of the line on standard error, SIGPIPE ignored; a socket
  // whose reader leaves with bytes unread may also say it was reset.
  std::vector<std::string> reasons;
};

TEST(ReaderLeaves, TheRunEndsBySigpipeOrIsReportedWhereItIsIgnored) {
  const std::vector<Kind> kinds = {
      {"standard output",
       [](const TempDir &) { return standard_output(); },
       {"Broken pipe"}},
      {"a FIFO", fifo, {"Broken pipe"}},
      {"a socket",
       [](const TempDir &) { return unix_socket(); },
       {"Broken pipe", "Connection reset by peer"}},
      {"a TCP connection, reset",
       [](const TempDir &) { return tcp_connection(); },
       {"Connection reset by peer"}},
  };
  for (const Program &p : programs())
    for (const Kind &kind : kinds)
      for (bool ignored : {false, true}) {
        SCOPED_TRACE(p.name + " to " + kind.name +
                     (ignored ? ", SIGPIPE ignored" : ""));
        TempDir dir;
        write_file(dir / "in", p.input);
        Output out = kind.make(dir);
        RunOptions options = in_folder(dir.path());
        const int end = out.program_end;
        options.in_child = [end, ignored] {
          if (end >= 0) dup2(end, STDOUT_FILENO);
          if (ignored) std::signal(SIGPIPE, SIG_IGN);
        };
        Child child = start_executable(p.exe, out.args, options);
        if (end >= 0) close(end);
        const bool screen_is_reader = out.reader < 0;
        const int reader = screen_is_reader ? child.stdout_fd : out.reader;
        std::string taken = read_some(reader, 5000);
        leave(reader, out.reset);
        int status = wait_at_most(child.pid, 10);
        std::string errors = read_until(child.stderr_fd, "never");
        std::string screen =
            screen_is_reader ? "" : read_until(child.stdout_fd, "never");
        if (!screen_is_reader) close(child.stdout_fd);
        close(child.stderr_fd);
        EXPECT_GE(taken.size(), 5000u);
        EXPECT_TRUE(taken == p.output.substr(0, taken.size()));
        const std::string named = out.args.back();
        if (!ignored) {
          EXPECT_EQ(status, kKilledBy + SIGPIPE);
          EXPECT_EQ(errors, "");
          // Marks only: no error report.
          if (out.args.front() != "-q") {
            EXPECT_EQ(after_announcement(screen).find_first_not_of('T'),
                      std::string::npos);
          }
        } else {
          EXPECT_EQ(status, 51);
          std::vector<std::string> lines;
          for (const std::string &reason : kind.reasons)
            lines.push_back(p.name + ": " + named + ": " + reason + "\n");
          EXPECT_NE(std::find(lines.begin(), lines.end(), errors), lines.end())
              << errors;
        }
      }
}

// On a terminal the screen's unfinished line is still ended: packhex has
// shown the marks of the eight blocks that fill a FIFO of 4 KiB when the
// reader leaves without reading.
TEST(ReaderLeaves, OnATerminalTheLineOfMarksIsEnded) {
  TempDir dir;
  write_file(dir / "in", reference_dump(random_bytes(20 * 512, 13)));
  ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
  int reader = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  TerminalChild child =
      start_on_terminal(HEXPAIR_PACKHEX, {"in", "out"}, in_folder(dir.path()));
  std::string screen = read_until(child.terminal, "Трансляция\nTTTTTTTT");
  ASSERT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
  close(reader);
  RunResult r = finish_on_terminal(child, 10);
  EXPECT_EQ(r.status, kKilledBy + SIGPIPE);
  EXPECT_EQ(after_announcement(screen + r.screen), "TTTTTTTT\n");
  EXPECT_EQ(r.errors, "");
}

} // namespace
