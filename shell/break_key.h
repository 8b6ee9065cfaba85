// The break key (Ctrl+C, SIGINT). The handler sets a flag, read by the
// console at the start of each print item; while the program waits for
// input, it ends the process itself. Only a program that installs the
// handler takes the key; in any other the flag is never set.
#pragma once

#include <csignal>

// Takes SIGINT, unless the caller left it ignored (a job started in the
// background keeps ignoring it).
void install_break_handler();
bool break_pending();
// Throws away keys typed ahead when standard input is a terminal.
void discard_typed_keys();
// Ends the process by SIGINT, as the shell expects of a program that Ctrl+C
// stopped: a shell loop around it stops too.
[[noreturn]] void end_by_break();

// The handler's state, the one global a signal handler needs. It stands
// here so that an InputWait, made for every line of a listing, costs a few
// stores and no call.
namespace break_state {
enum : int {
  not_waiting = 0,
  waiting = 1,
  waiting_mid_line = 2, // on a terminal, with the screen line unfinished
};
inline volatile std::sig_atomic_t pending = 0; // set by the handler
inline volatile std::sig_atomic_t wait = not_waiting;
} // namespace break_state

// A stretch in which the program may wait for input (opening the listing,
// reading a line of it). A break already pending stops the run at its start
// as at a print item; one that comes during it ends the process from the
// handler at once. Nothing is being written then, so the output keeps its
// whole blocks. With end_screen_line, the handler first ends the unfinished
// line of the terminal on standard output.
class InputWait {
public:
  explicit InputWait(bool end_screen_line) {
    using namespace break_state;
    wait = end_screen_line ? waiting_mid_line : waiting;
    // A break that came before the state was set is seen here; one after
    // it is seen by the handler.
    if (pending) stop_at_pending_break();
  }
  ~InputWait() { break_state::wait = break_state::not_waiting; }
  InputWait(const InputWait &) = delete;
  InputWait &operator=(const InputWait &) = delete;

private:
  [[noreturn]] static void stop_at_pending_break();
};
