// Helpers shared by the unit and end-to-end tests: a fresh temporary folder,
// whole-file reads and writes, and running an executable as a child.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A new folder under TMPDIR, removed with everything in it at the end.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const;

private:
  std::string path_;
};

void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
std::string random_bytes(std::size_t n, unsigned seed);

// A dump line per 16 bytes, the last filled with zeros, made independently
// of the program: what dumphex must write for these bytes. Line i ends with
// ends[i % ends.size()], so listings with other line ends come from it too.
std::string reference_dump(const std::string &bytes,
                           const std::vector<std::string> &ends = {"\r\n"});
std::string padded_to_16(const std::string &bytes);
// The run-time error report and the invalid-input message, as shown.
std::string error_report_text(int code, int position);
std::string invalid_input_message(long long line);

struct RunResult {
  std::string screen; // everything written to standard output
  int status = -1;    // exit status, or 128 + signal number
};

struct RunOptions {
  std::string cwd;        // empty: the current folder
  std::string stdin_path; // empty: /dev/null
  bool as_nobody = false; // drop root, so that permission bits apply
  // Runs in the child right before exec (for rlimits and the like).
  std::function<void()> in_child;
};

// Options for a run in the given folder, as nobody, or with a hook.
RunOptions in_folder(const std::string &cwd);
RunOptions as_nobody(bool drop = true);
RunOptions with_hook(std::function<void()> in_child);

RunResult run_executable(const std::string &exe,
                         const std::vector<std::string> &args,
                         const RunOptions &options = {});

// Starts a child with standard output on a pipe; the caller reads and waits.
struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;
};
Child start_executable(const std::string &exe,
                       const std::vector<std::string> &args,
                       const RunOptions &options = {});
int wait_for(pid_t pid);

// The uid and gid of "nobody", for dropping root in a child.
bool nobody_ids(uid_t &uid, gid_t &gid);
