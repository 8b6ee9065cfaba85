// Running an executable under the fault preload and reading back the calls
// it logged.
#pragma once

#include "test_support.h"

#include <string>
#include <vector>

struct FileCall {
  std::string kind; // open, read, pread, write, fstat, stat, close, fcntl,
                    // ftruncate, lseek, listxattr, readlink, fchown,
                    // fchmod, fsync, rename, unlink
  int fd = -1;      // -1 for calls by name
  long result = 0;  // bytes moved, the descriptor opened, the new place,
                    // or 0
  bool failed = false;
  std::string path; // calls by name only
};

struct Fault {
  std::string kind; // empty: count only
  long nth = 0;
  int err = 0;
  int signal = 0; // sent right after the call, which then does not fail
};

struct TracedRun {
  RunResult result;
  std::vector<FileCall> calls;
};

TracedRun run_traced(const std::string &exe,
                     const std::vector<std::string> &args,
                     const std::string &log_path, const Fault &fault);
