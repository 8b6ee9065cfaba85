// Runs one command with standard output a pipe, which this program drains,
// and prints its wall time in seconds and its peak resident set in KiB,
// taken with wait4(2).
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

double seconds_since(const timespec &start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Reads the pipe to its end and throws the bytes away, as a reader of the
// program's screen output would take them.
void drain(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: measure COMMAND [ARGUMENT...]\n");
    return 2;
  }
  int screen[2];
  if (pipe(screen) != 0) return perror("pipe"), 1;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) return perror("fork"), 1;
  if (pid == 0) {
    if (dup2(screen[1], STDOUT_FILENO) < 0) _exit(126);
    close(screen[0]);
    close(screen[1]);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  close(screen[1]);
  drain(screen[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) return perror("wait4"), 1;
  double wall = seconds_since(start);
  std::printf("%.6f %ld\n", wall, usage.ru_maxrss);
  // The caller sees the command's own status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
