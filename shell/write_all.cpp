// The write loop and its three answers to a signal.
#include "write_all.h"

#include "break_key.h"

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

int state_for(OnSignal rule) {
  switch (rule) {
  case OnSignal::stop:
    return break_state::screen;
  case OnSignal::stop_end_line:
    return break_state::screen_mid_line;
  case OnSignal::give_up:
    return break_state::stream_block;
  default:
    return break_state::wait; // as the caller left it: a handler's write
  }
}

} // namespace

int write_all(int fd, iovec *pieces, int count, OnSignal rule) {
  using namespace break_state;
  advance(pieces, count, 0); // empty pieces first
  if (count == 0) return 0;
  int outer = wait;
  wait = state_for(rule);
  // The state is set before the flag is looked at: a signal after this
  // look is taken by the handler as the state says, one before it here
  // (a signal that came since the caller last looked).
  bool stops = rule == OnSignal::stop || rule == OnSignal::stop_end_line;
  if (stops && pending) {
    wait = outer;
    return kStoppedBySignal;
  }
  bool seen = false;       // give_up: a signal has come, the timer runs
  bool progressed = false; // bytes taken since the last tick
  if (rule == OnSignal::give_up && pending) {
    arm_give_up_timer();
    seen = true;
  }
  int result = 0;
  while (count > 0) {
    // One piece goes by write(2), which the kernel takes faster.
    ssize_t n = count == 1 ? write(fd, pieces->iov_base, pieces->iov_len)
                           : writev(fd, pieces, count);
    if (n < 0 && errno != EINTR) {
      result = errno;
      break;
    }
    if (n == 0) { // a device that takes nothing and says nothing: no room
      result = ENOSPC;
      break;
    }
    if (n > 0) {
      advance(pieces, count, static_cast<std::size_t>(n));
      progressed = true;
    }
    if (rule != OnSignal::give_up) continue;
    if (pending && !seen) { // the handler has just armed the timer
      seen = true;
      progressed = false;
    }
    if (timer_rang) {
      timer_rang = 0;
      if (!progressed) {
        result = kStoppedBySignal;
        break;
      }
      progressed = false;
    }
  }
  wait = outer;
  // Once the state is back, no handler arms the timer any more.
  if (rule == OnSignal::give_up && pending) disarm_give_up_timer();
  return result;
}
