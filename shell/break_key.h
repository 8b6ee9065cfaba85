// The break key and its kin: SIGINT, SIGTERM and SIGHUP in a program that
// takes them. The handler notes the first signal; the run ends at its next
// print item, or from the handler at once while the program waits (for
// input, or on a screen write). Only a program that installs the handlers
// takes the signals; in any other the flag is never set.
#pragma once

#include <csignal>

// Takes the three signals, each unless the caller left it ignored (a job in
// the background, nohup), and the timer of a block write that waits.
void install_break_handlers();
bool break_pending();
// The break is acted on: the flag is cleared, the signal is kept.
void clear_break();
// Throws away keys typed ahead when standard input is a terminal.
void discard_typed_keys();
// Ends the process by the first signal that came, as the shell expects of a
// program that a signal stopped: a shell loop around it stops too.
[[noreturn]] void end_by_break();

// The handlers' state, the one global a signal handler needs. It stands
// here so that a wait, begun for every line of a listing, costs a few
// stores and no call.
namespace break_state {
enum : int {
  not_waiting = 0,
  input = 1,           // for input: the handler ends the process
  input_mid_line = 2,  // the same, on a terminal whose line is unfinished
  screen = 3,          // on a write to the screen or standard error: the same
  stream_block = 4,    // on a block write to a pipe: the give-up timer starts
  screen_mid_line = 5, // a screen write that leaves a terminal's line open
};
inline volatile std::sig_atomic_t pending = 0;      // set by a handler
inline volatile std::sig_atomic_t first_signal = 0; // the first that came
inline volatile std::sig_atomic_t wait = not_waiting;
inline volatile std::sig_atomic_t timer_rang = 0; // the give-up timer's tick
} // namespace break_state

// The give-up timer of a block write to a pipe: it ticks every half second
// from when it is armed, so that a write that waits returns to look.
void arm_give_up_timer();
void disarm_give_up_timer();

// A stretch in which the program may wait: a break that comes during it is
// taken by the handler as the state says. The state is set first, and the
// flag looked at after it, so that no break falls between the two.
class BreakWait {
public:
  explicit BreakWait(int state) { break_state::wait = state; }
  ~BreakWait() { break_state::wait = break_state::not_waiting; }
  BreakWait(const BreakWait &) = delete;
  BreakWait &operator=(const BreakWait &) = delete;
};

// A stretch in which the program may wait for input (opening the listing,
// reading a line of it): a break already pending stops the run at its start
// as at a print item; one that comes during it ends the process at once.
// Nothing is being written then, so the output keeps its whole blocks. With
// end_screen_line, the handler first ends the terminal's unfinished line.
class InputWait {
public:
  explicit InputWait(bool end_screen_line)
      : wait_(end_screen_line ? break_state::input_mid_line
                              : break_state::input) {
    if (break_state::pending) stop_at_pending_break();
  }

private:
  [[noreturn]] static void stop_at_pending_break();
  BreakWait wait_;
};
