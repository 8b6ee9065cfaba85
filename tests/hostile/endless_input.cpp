// A listing fed without end, and the read count of /proc.
#include "endless_input.h"

#include "test_support.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

Feed endless_listing() {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Built before the fork, so the child only has to set a signal and write.
  const std::string lines = reference_dump(random_bytes(4096, 7));
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    for (;;)
      if (write(p[1], lines.data(), lines.size()) < 0) _exit(0);
  }
  close(p[1]);
  return {pid, p[0]};
}

// The reading end stays open; closing feed.fd is left to the caller.
void stop_feed(const Feed &feed) {
  kill(feed.pid, SIGKILL);
  waitpid(feed.pid, nullptr, 0);
}

// rchar counts what read calls returned, pipes and devices included; a process whose file cannot
// be opened gives 0, so a polling caller simply tries again.
long long bytes_read(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("rchar:")) return std::stoll(line.substr(6));
  return 0;
}
