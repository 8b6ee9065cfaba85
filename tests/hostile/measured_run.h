// Running an executable and taking its own peak memory use from wait4.
#pragma once

#include "test_support.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct MeasuredRun {
  RunResult result;
  long peak_rss_bytes = 0;
};

// A small process, forked before the test grows, that starts each run and
// waits for it. A child's peak RSS starts from its parent's at fork (and
// keeps it across exec), so runs started by a big test would measure the
// test itself.
class Launcher {
public:
  Launcher();
  ~Launcher();
  Launcher(const Launcher &) = delete;
  Launcher &operator=(const Launcher &) = delete;

  // Runs exe in cwd with standard output and standard error into files in
  // cwd; standard input is /dev/null.
  MeasuredRun run(const std::string &exe, const std::vector<std::string> &args,
                  const std::string &cwd);

private:
  pid_t pid_ = -1;
  int request_fd_ = -1, answer_fd_ = -1;
};
