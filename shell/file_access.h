// What every way of opening a file shares: the open policy over POSIX
// calls, the errno table and closing. The ways themselves are record_input
// (dumphex), line_input (packhex) and output_file (both). Every failure
// raises an error code at the caller's failure position.
#pragma once

#include "stop.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

// A file in use: its descriptor, the name it was opened by, and what the
// file was as it was opened, looked at once: its kind and identity (its size
// is that of the opening). The name is the caller's (a name from the
// command line), which outlives the file.
struct OpenFile {
  int fd = -1;
  std::string_view name;
  struct stat st {};

  OpenFile() = default;
  OpenFile(const OpenFile &) = delete;
  OpenFile &operator=(const OpenFile &) = delete;
  ~OpenFile();
};

// The name "-" stands for standard input as an input and standard output
// as the output.
inline bool names_standard_stream(std::string_view name) {
  return name == "-";
}

// Opens the name with the given flags, or takes a copy of standard_fd for
// "-", and looks at what was opened. O_NONBLOCK among the flags keeps the
// open itself from waiting on a FIFO or a device, and is dropped again for
// the reads and writes that follow; a regular file, which it leaves alone,
// keeps it. An empty name is error 64; a missing name whose folder (or its
// link target's folder) is missing is "path not found".
void open_named(OpenFile &f, const std::string &name, int flags,
                int standard_fd, FailurePosition where);
// Takes a copy of standard_fd under the name, so that closing the file
// leaves the stream to the screen.
void take_standard_stream(OpenFile &f, const std::string &name, int standard_fd,
                          FailurePosition where);
[[noreturn]] void fail(int err, const OpenFile &f, FailurePosition where);

// True when the two are the same file, by whatever names or descriptors.
inline bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void close_file(OpenFile &f, FailurePosition where);
// Closes without reporting: used on the way out after a stop.
void close_quietly(OpenFile &f);
// Closes, and gives the errno of a close that failed, or 0: for a run
// whose status is decided already.
int close_with_errno(OpenFile &f);

// Sorts an errno value into its error code. ENOENT gives "file not found";
// whether a folder is missing instead is open_named's second look.
ErrorCode error_code_for(int err);
