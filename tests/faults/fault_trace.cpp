// The preload is configured through the child's environment only: the
// programs themselves read no environment variable.
#include "fault_trace.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::vector<FileCall> read_log(const std::string &path) {
  std::vector<FileCall> calls;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    FileCall c;
    std::string state;
    words >> c.kind >> c.fd >> c.result >> state;
    // Skipping the blank first and then taking the rest of the line keeps a path with spaces
    // whole: "open -1 5 ok /tmp/a b" gives "/tmp/a b".
    std::getline(words >> std::ws, c.path);
    c.failed = state == "fail";
    if (c.path == "-") c.path.clear();
    calls.push_back(c);
  }
  return calls;
}

} // namespace

TracedRun run_traced(const std::string &exe,
                     const std::vector<std::string> &args,
                     const std::string &log_path, const Fault &fault) {
  // The preload appends to its log, so lines left by an earlier run would be read back as calls of
  // this one.
  unlink(log_path.c_str());
  RunOptions options;
  options.in_child = [&] {
    setenv("LD_PRELOAD", HEXPAIR_FAULT_PRELOAD, 1);
    setenv("HEXPAIR_FAULT_LOG", log_path.c_str(), 1);
    if (!fault.kind.empty()) {
      setenv("HEXPAIR_FAULT_KIND", fault.kind.c_str(), 1);
      setenv("HEXPAIR_FAULT_NTH", std::to_string(fault.nth).c_str(), 1);
      setenv("HEXPAIR_FAULT_ERRNO", std::to_string(fault.err).c_str(), 1);
      // Left unset, the signal stays 0 in the preload, and the chosen call fails with the errno
      // instead of being made.
      if (fault.signal != 0)
        setenv("HEXPAIR_FAULT_SIGNAL", std::to_string(fault.signal).c_str(), 1);
    }
    alarm(20); // a hang ends as SIGALRM, which no expected status matches
  };
  TracedRun run;
  run.result = run_executable(exe, args, options);
  // A log that cannot be opened gives an empty list, not an error.
  run.calls = read_log(log_path);
  return run;
}
