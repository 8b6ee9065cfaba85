// The signal handlers, and the ends of a run by a signal.
#include "break_key.h"

#include "stop.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kTaken[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t taken_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kTaken)
    sigaddset(&set, sig);
  return set;
}

#ifdef HEXPAIR_COVERAGE
extern "C" void __gcov_dump();
#endif

// Only async-signal-safe calls from here on: open, write, close, tcflush,
// sigaction, sigprocmask, raise, setitimer (alarm's own call on Linux).
[[noreturn]] void restore_default_and_raise() {
#ifdef HEXPAIR_COVERAGE
  __gcov_dump(); // a process that a signal ends writes no counts of its own
#endif
  int sig = break_state::first_signal;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t just_it;
  sigemptyset(&just_it);
  sigaddset(&just_it, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &just_it, nullptr); // delivered here at the latest
  std::abort(); // the signal cannot be stopped once its default is back
}

// Ends the terminal's line without waiting: a terminal whose output is
// stopped (Ctrl+S) must not keep the process alive. The terminal is opened
// anew, so that the non-blocking mode stays off the descriptor that the
// shell shares.
void end_terminal_line() {
  int fd =
      open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t ignored = write(fd, "\n", 1);
  (void)ignored;
  close(fd);
}

void set_timer(long microseconds) {
  itimerval period{{0, microseconds}, {0, microseconds}};
  setitimer(ITIMER_REAL, &period, nullptr);
}

constexpr long kGiveUpTick = 500000; // half a second

extern "C" void on_signal(int sig) {
  using namespace break_state;
  if (first_signal == 0) first_signal = sig;
  pending = 1;
  switch (wait) {
  case not_waiting:
    return;
  case stream_block:
    set_timer(kGiveUpTick);
    return;
  case input_mid_line:
  case screen_mid_line:
    end_terminal_line();
    break;
  default:
    break;
  }
  tcflush(STDIN_FILENO, TCIFLUSH); // fails harmlessly when not a terminal
  restore_default_and_raise();
}

extern "C" void on_timer(int) {
  break_state::timer_rang = 1;
}

void take(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = taken_signals(); // one handler at a time
  // No SA_RESTART: a call that waits returns to the handler's verdict
  // instead of waiting on.
  action.sa_flags = 0;
  sigaction(sig, &action, nullptr);
}

} // namespace

void install_break_handlers() {
  for (int sig : kTaken) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) take(sig, on_signal);
  }
  take(SIGALRM, on_timer);
}

bool break_pending() {
  return break_state::pending != 0;
}

void clear_break() {
  break_state::pending = 0;
}

void discard_typed_keys() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

void end_by_break() {
  restore_default_and_raise();
}

void arm_give_up_timer() {
  set_timer(kGiveUpTick);
}

void disarm_give_up_timer() {
  set_timer(0);
  break_state::timer_rang = 0;
}

// The wait's state goes back as the exception leaves the constructor, with
// the member that set it.
void InputWait::stop_at_pending_break() {
  raise_break();
}
