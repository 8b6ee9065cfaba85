// The signal handlers, the states in which they act, the give-up timer of a
// block write, and the ends of a run by a signal.
#include "break_key.h"

#include "spare_memory.h"
#include "stop.h"

#include <atomic>
#include <cerrno>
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
struct SignalState {
  volatile std::sig_atomic_t pending = 0;        // set by a handler
  volatile std::sig_atomic_t first_signal = 0;   // the first that came
  volatile std::sig_atomic_t wait = not_waiting; // one of the states above
  volatile std::sig_atomic_t timer_armed = 0;    // the give-up timer runs
  volatile std::sig_atomic_t timer_rang = 0;     // and has ticked
  volatile std::sig_atomic_t alarm_taken = 0;    // SIGALRM's handler is set
  volatile std::sig_atomic_t alarm_ignored = 0;  // the caller ignored SIGALRM
  volatile std::sig_atomic_t alarm_blocked = 0;  // the caller blocked SIGALRM
  volatile std::sig_atomic_t pipe_ignored = 0;   // the caller ignored SIGPIPE
  // The signal whose handler is being set, and what it meant if it came
  // meanwhile: it is acted on once the caller's disposition is known.
  volatile std::sig_atomic_t installing = 0;
  volatile std::sig_atomic_t came_while_installing = 0; // a HeldSignal
  std::atomic<const char *> new_file{nullptr};          // removed at a death
};
static_assert(std::atomic<const char *>::is_always_lock_free);
SignalState state;

constexpr int kTaken[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t taken_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kTaken)
    sigaddset(&set, sig);
  return set;
}

bool is_taken(int sig) {
  for (int taken : kTaken)
    if (sig == taken) return true;
  return false;
}

#ifdef HEXPAIR_COVERAGE
extern "C" void __gcov_dump();
#endif

// Only async-signal-safe calls from here on: open, write, close, tcflush,
// tcgetpgrp, getpgrp, getpid, sigaction, sigprocmask, raise, setitimer,
// unlink.
[[noreturn]] void die_by(int sig) {
  if (const char *path = state.new_file.load()) unlink(path);
#ifdef HEXPAIR_COVERAGE
  __gcov_dump(); // a process that a signal ends writes no counts of its own
#endif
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

// True where fd is a terminal whose foreground is another process group:
// touching it would stop the process (SIGTTOU), or take another job's keys.
// Any other terminal or file is the program's to use.
bool in_background(int fd) {
  pid_t front = tcgetpgrp(fd);
  return front != -1 && front != getpgrp();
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

// The end by the first signal, from a handler or from the run frame. With
// SIGTTOU held back, nothing here can stop the process, also where it is
// sent to the background between the look and the call.
[[noreturn]] void end_process(bool end_screen_line) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  if (end_screen_line && !in_background(STDOUT_FILENO)) end_terminal_line();
  // Keys typed ahead of a break would reach the shell as a command.
  if (is_taken(state.first_signal) && !in_background(STDIN_FILENO))
    tcflush(STDIN_FILENO, TCIFLUSH); // fails harmlessly when not a terminal
  die_by(state.first_signal);
}

// The give-up timer ticks every half second from the first signal of a
// block write, so that a write that waits returns to look.
constexpr long kGiveUpTick = 500000; // half a second

void set_timer(long microseconds) {
  itimerval period{{0, microseconds}, {0, microseconds}};
  setitimer(ITIMER_REAL, &period, nullptr);
}

using Handler = void (*)(int, siginfo_t *, void *);

// Sets the handler; gives the disposition it replaced.
struct sigaction take(int sig, Handler handler, int flags) {
  struct sigaction action {
  }, old{};
  action.sa_sigaction = handler;
  action.sa_mask = taken_signals(); // one handler at a time
  action.sa_flags = SA_SIGINFO | flags;
  sigaction(sig, &action, &old);
  return old;
}

enum HeldSignal : std::sig_atomic_t { not_held, sent_again, deadly };

// A signal that comes while its own handler is being set is held until the
// caller's disposition is known.
bool held_while_installing(int sig, HeldSignal meaning) {
  if (state.installing != sig) return false;
  state.came_while_installing = meaning;
  return true;
}

// Takes the signal, in one call, unless the caller left it ignored (a job
// in the background, nohup): then its disposition is put back, and one
// that came meanwhile is dropped, as it would have been; one that came to
// a taken signal is sent again, to its handler now, or ends the process
// where that is what it meant. True where taken.
bool take_unless_ignored(int sig, Handler handler, int flags) {
  state.came_while_installing = not_held;
  state.installing = sig;
  struct sigaction old = take(sig, handler, flags);
  const bool ignored = old.sa_handler == SIG_IGN; // a program starts with no
                                                  // handler
  if (ignored) sigaction(sig, &old, nullptr);
  state.installing = 0;
  if (!ignored && state.came_while_installing == deadly) die_by(sig);
  if (!ignored && state.came_while_installing == sent_again) raise(sig);
  return !ignored;
}

// The interval timer's tick is sent by the kernel (SI_KERNEL), which no
// other process can pass for; and only while the timer runs is it the
// program's own (one left running by the caller is replaced when it first
// runs). Any other does what it would without the program: nothing where
// the caller ignored or blocked it.
extern "C" void on_alarm(int, siginfo_t *info, void *) {
  if (info->si_code == SI_KERNEL && state.timer_armed) {
    state.timer_rang = 1;
    return;
  }
  if (!state.alarm_ignored && !state.alarm_blocked) die_by(SIGALRM);
}

void take_alarm() {
  // No SA_RESTART: the tick makes the write return to look.
  state.alarm_ignored = take(SIGALRM, on_alarm, 0).sa_handler == SIG_IGN;
  state.alarm_taken = 1;
}

void start_give_up_time() {
  if (state.timer_armed) return; // the first signal started it
  if (!state.alarm_taken) take_alarm();
  state.timer_armed = 1;
  set_timer(kGiveUpTick);
}

void stop_give_up_time() {
  set_timer(0); // a tick still due is taken as the call returns
  state.timer_armed = 0;
  state.timer_rang = 0;
}

extern "C" void on_signal(int sig, siginfo_t *, void *) {
  if (held_while_installing(sig, sent_again)) return;
  if (state.first_signal == 0) state.first_signal = sig;
  state.pending = 1;
  switch (state.wait) {
  case not_waiting:
    return;
  case stream_block:
    start_give_up_time();
    return;
  case input_mid_line:
  case screen_mid_line:
    end_process(true);
  default:
    end_process(false);
  }
}

// The kernel's SIGPIPE or SIGXFSZ for a write of the process names the
// process itself as its sender (SI_USER, its own pid); one from another
// process names that one, and no process can pass for another.
extern "C" void on_write_signal(int sig, siginfo_t *info, void *) {
  if (info->si_code == SI_USER && info->si_pid == getpid()) return;
  if (held_while_installing(sig, deadly)) return;
  die_by(sig);
}

} // namespace

void install_signal_handlers() {
  for (int sig : {SIGPIPE, SIGXFSZ})
    if (!take_unless_ignored(sig, on_write_signal, SA_RESTART) &&
        sig == SIGPIPE)
      state.pipe_ignored = 1;
  // No SA_RESTART: a call that waits returns to the handler's verdict
  // instead of waiting on.
  for (int sig : kTaken)
    take_unless_ignored(sig, on_signal, 0);
}

// A caller that blocked SIGALRM would keep the timer from ever ticking. Done
// outside the handlers, whose mask is put back as they return; once.
void prepare_give_up_time() {
  if (state.alarm_taken) return;
  sigset_t alarm, old;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_BLOCK, nullptr, &old);
  if (!sigismember(&old, SIGALRM)) return;
  state.alarm_blocked = 1;
  take_alarm();
  sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
}

bool break_pending() {
  return state.pending != 0;
}

void raise_break() {
  state.pending = 0;
  give_back_spare_memory(); // for the throw
  throw Stop{StopKind::break_key, ErrorCode{}, FailurePosition{}, std::nullopt,
             nullptr};
}

void end_by_break(bool end_screen_line) {
  end_process(end_screen_line);
}

void remove_at_death(const char *path) {
  state.new_file.store(path);
}

SignalsHeld::SignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &outer_);
}

SignalsHeld::~SignalsHeld() {
  sigprocmask(SIG_SETMASK, &outer_, nullptr);
}

// The state is set before the flag is looked at: a break after the look is
// the handler's.
InputWait::InputWait(bool end_screen_line) {
  state.wait = end_screen_line ? input_mid_line : input;
  if (state.pending) {
    state.wait = not_waiting;
    raise_break();
  }
}

InputWait::~InputWait() {
  state.wait = not_waiting;
}

int raise_if_stopped(int write_result) {
  if (write_result == kStoppedBySignal) raise_break();
  return write_result;
}

int raise_if_reader_left(int write_result) {
  if ((write_result == EPIPE || write_result == ECONNRESET) &&
      !state.pipe_ignored) {
    if (state.first_signal == 0) state.first_signal = SIGPIPE;
    raise_break();
  }
  return write_result;
}

// A signal before the look at the flag (one that came since the caller last
// looked) is taken here, one after it by the handler as the state says. A
// write that goes on leaves the state as the caller left it.
WriteWait::WriteWait(OnSignal rule) : rule_(rule), outer_state_(state.wait) {
  switch (rule) {
  case OnSignal::go_on:
    return;
  case OnSignal::stop:
  case OnSignal::stop_end_line:
    state.wait = rule == OnSignal::stop ? screen : screen_mid_line;
    stopped_at_start_ = state.pending != 0;
    return;
  case OnSignal::give_up:
    state.wait = stream_block;
    if (state.pending) {
      start_give_up_time();
      seen_ = true;
    }
    return;
  }
}

WriteWait::~WriteWait() {
  if (rule_ == OnSignal::go_on) return;
  state.wait = outer_state_;
  // Once the state is back, no handler starts the timer any more.
  if (rule_ == OnSignal::give_up && state.timer_armed) stop_give_up_time();
}

bool WriteWait::gives_up(bool took_bytes) {
  if (rule_ != OnSignal::give_up || !state.pending) return false;
  if (took_bytes) progressed_ = true;
  if (!seen_) { // the handler has just started the timer
    seen_ = true;
    progressed_ = false;
  }
  if (state.timer_rang) {
    state.timer_rang = 0;
    if (!progressed_) return true;
    progressed_ = false;
  }
  return false;
}
