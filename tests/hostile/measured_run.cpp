// wait4 gives the child's own peak RSS, where RUSAGE_CHILDREN would give
// the largest of all children waited for so far.
#include "measured_run.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

MeasuredRun run_measured(const std::string &exe,
                         const std::vector<std::string> &args,
                         const RunOptions &options) {
  Child child = start_executable(exe, args, options);
  MeasuredRun run;
  char buf[65536];
  ssize_t n;
  while ((n = read(child.stdout_fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.result.screen.append(buf, static_cast<std::size_t>(n));
  }
  close(child.stdout_fd);
  int st = 0;
  rusage usage{};
  while (wait4(child.pid, &st, 0, &usage) < 0 && errno == EINTR) {
  }
  run.result.status = WIFSIGNALED(st) ? 128 + WTERMSIG(st) : WEXITSTATUS(st);
  run.peak_rss_bytes = usage.ru_maxrss * 1024L;
  return run;
}
