// The write loop, which a signal may stop or give up as its rule says.
#include "write_all.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Drops the bytes written from the front of the pieces.
void advance(iovec *&pieces, int &count, std::size_t written) {
  while (count > 0 && written >= pieces->iov_len) {
    written -= pieces->iov_len;
    ++pieces;
    --count;
  }
  if (count > 0) {
    pieces->iov_base = static_cast<char *>(pieces->iov_base) + written;
    pieces->iov_len -= written;
  }
}

} // namespace

int write_all(int fd, iovec *pieces, int count, OnSignal rule) {
  advance(pieces, count, 0); // empty pieces first
  if (count == 0) return 0;
  WriteWait wait(rule);
  if (wait.stopped_at_start()) return kStoppedBySignal;
  while (count > 0) {
    // One piece goes by write(2), which the kernel takes faster.
    ssize_t n = count == 1 ? write(fd, pieces->iov_base, pieces->iov_len)
                           : writev(fd, pieces, count);
    if (n < 0 && errno != EINTR) return errno;
    if (n == 0)
      return ENOSPC; // a device that takes nothing and says nothing: no room
    if (n > 0) advance(pieces, count, static_cast<std::size_t>(n));
    if (wait.gives_up(n > 0)) return kStoppedBySignal;
  }
  return 0;
}
