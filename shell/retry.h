// System calls that a signal may interrupt: a signal that the program takes
// and that leaves it running only makes the call return early, so it is
// made again.
#pragma once

#include <cerrno>

template <typename Call> auto retry_interrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}
