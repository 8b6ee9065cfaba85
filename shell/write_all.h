// The one write loop: every byte the programs write goes through it, the
// screen, standard error and the output file alike, as pieces written with
// as few calls as the kernel allows. It takes no memory and is safe to call
// from a signal handler. The caller chooses the rule; what a signal means
// under each is break_key's to say.
#pragma once

#include "break_key.h"

#include <string_view>
#include <sys/uio.h>

// Writes the pieces in order; the array is used up on the way. Gives 0,
// an errno, or kStoppedBySignal.
int write_all(int fd, iovec *pieces, int count, OnSignal rule);

inline iovec piece(std::string_view text) {
  return {const_cast<char *>(text.data()), text.size()};
}

inline int write_all(int fd, std::string_view text, OnSignal rule) {
  iovec one = piece(text);
  return write_all(fd, &one, 1, rule);
}
