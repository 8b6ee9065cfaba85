// The one write loop: every byte the programs write goes through it, the
// screen, standard error and the output file alike, as pieces written with
// as few calls as the kernel allows. It takes no memory and is safe to call
// from a signal handler; what a signal means is the caller's choice.
#pragma once

#include <string_view>
#include <sys/uio.h>

enum class OnSignal {
  // Go on until every byte is out: a block write to a file, which never
  // waits long, and the handlers' own writes.
  go_on,
  // The screen and standard error: a break already pending stops the write
  // before its first byte, and one that comes while it waits ends the
  // process at once (see break_key.h).
  stop,
  // The same, for a write that leaves a terminal's line unfinished: the
  // handler ends the line before it ends the process, so that the prompt
  // starts on a line of its own, also when the signal comes just as the
  // bytes have gone out.
  stop_end_line,
  // A block write to a pipe or device: it goes on while the reader takes
  // bytes; once a signal has come, half a second in which the reader takes
  // none gives it up.
  give_up,
};

// What write_all gives besides 0 (every byte went out) and an errno.
constexpr int kStoppedBySignal = -1;

// Writes the pieces in order; the array is used up on the way.
int write_all(int fd, iovec *pieces, int count, OnSignal rule);

inline iovec piece(std::string_view text) {
  return {const_cast<char *>(text.data()), text.size()};
}

inline int write_all(int fd, std::string_view text, OnSignal rule) {
  iovec one = piece(text);
  return write_all(fd, &one, 1, rule);
}
