// The SIGINT handler, and the ends of a run by the break key.
#include "break_key.h"

#include "stop.h"

#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace {

// Only async-signal-safe calls from here on: write, tcflush, sigaction,
// sigprocmask, raise.
void restore_default_and_raise() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  raise(SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr); // delivered here at the latest
}

extern "C" void on_break(int) {
  using namespace break_state;
  pending = 1;
  if (wait == not_waiting) return;
  if (wait == waiting_mid_line) {
    ssize_t ignored = write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
  }
  tcflush(STDIN_FILENO, TCIFLUSH); // fails harmlessly when not a terminal
  restore_default_and_raise();
}

} // namespace

void install_break_handler() {
  struct sigaction old {};
  sigaction(SIGINT, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_break;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call waiting for input returns to the handler's
  // verdict instead of waiting on.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

bool break_pending() {
  return break_state::pending != 0;
}

void discard_typed_keys() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

void end_by_break() {
  restore_default_and_raise();
  std::abort(); // SIGINT cannot be stopped once its default is back
}

void InputWait::stop_at_pending_break() {
  break_state::wait = break_state::not_waiting;
  raise_break();
}
