// The signal handlers, the states in which they act, the give-up timer of a
// block write, and the ends of a run by a signal.
#include "break_key.h"

#include "spare_memory.h"
#include "stop.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the program is doing when a signal comes, which says what the
// handler does with it.
enum : int {
  not_waiting = 0,     // the handler notes the signal and returns
  input = 1,           // waiting for input: the handler ends the process
  input_mid_line = 2,  // the same, on a terminal whose line is unfinished
  screen = 3,          // on a write to the screen or standard error: the same
  stream_block = 4,    // on a block write to a pipe: the give-up timer starts
  screen_mid_line = 5, // a screen write that leaves a terminal's line open
};

// The handlers' state, the one global a signal handler needs.
volatile std::sig_atomic_t pending = 0;        // set by a handler
volatile std::sig_atomic_t first_signal = 0;   // the first that came
volatile std::sig_atomic_t wait = not_waiting; // one of the states above
volatile std::sig_atomic_t timer_rang = 0;     // the give-up timer's tick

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
  int sig = first_signal;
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

// The give-up timer ticks every half second from when it is armed, so that
// a block write that waits returns to look.
constexpr long kGiveUpTick = 500000; // half a second

void set_timer(long microseconds) {
  itimerval period{{0, microseconds}, {0, microseconds}};
  setitimer(ITIMER_REAL, &period, nullptr);
}

void arm_give_up_timer() {
  set_timer(kGiveUpTick);
}

void disarm_give_up_timer() {
  set_timer(0);
  timer_rang = 0;
}

extern "C" void on_signal(int sig) {
  if (first_signal == 0) first_signal = sig;
  pending = 1;
  switch (wait) {
  case not_waiting:
    return;
  case stream_block:
    arm_give_up_timer();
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
  timer_rang = 1;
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
  return pending != 0;
}

void raise_break() {
  pending = 0;
  give_back_spare_memory(); // for the throw
  throw Stop{StopKind::break_key, ErrorCode{}, FailurePosition{}, std::nullopt,
             nullptr};
}

void discard_typed_keys() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

void end_by_break() {
  restore_default_and_raise();
}

// The state is set before the flag is looked at: a break after the look is
// the handler's.
InputWait::InputWait(bool end_screen_line) {
  wait = end_screen_line ? input_mid_line : input;
  if (pending) {
    wait = not_waiting;
    raise_break();
  }
}

InputWait::~InputWait() {
  wait = not_waiting;
}

int raise_if_stopped(int write_result) {
  if (write_result == kStoppedBySignal) raise_break();
  return write_result;
}

// A signal before the look at the flag (one that came since the caller last
// looked) is taken here, one after it by the handler as the state says. A
// write that goes on leaves the state as the caller left it.
WriteWait::WriteWait(OnSignal rule) : rule_(rule), outer_state_(wait) {
  switch (rule) {
  case OnSignal::go_on:
    return;
  case OnSignal::stop:
  case OnSignal::stop_end_line:
    wait = rule == OnSignal::stop ? screen : screen_mid_line;
    stopped_at_start_ = pending != 0;
    return;
  case OnSignal::give_up:
    wait = stream_block;
    if (pending) {
      arm_give_up_timer();
      seen_ = true;
    }
    return;
  }
}

WriteWait::~WriteWait() {
  if (rule_ == OnSignal::go_on) return;
  wait = outer_state_;
  // Once the state is back, no handler arms the timer any more.
  if (rule_ == OnSignal::give_up && pending) disarm_give_up_timer();
}

bool WriteWait::gives_up(bool took_bytes) {
  if (rule_ != OnSignal::give_up) return false;
  if (took_bytes) progressed_ = true;
  if (pending && !seen_) { // the handler has just armed the timer
    seen_ = true;
    progressed_ = false;
  }
  if (timer_rang) {
    timer_rang = 0;
    if (!progressed_) return true;
    progressed_ = false;
  }
  return false;
}
