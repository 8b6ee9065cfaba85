// The break key and its kin: SIGINT, SIGTERM and SIGHUP in a program that
// takes them, and what each means wherever it comes. The handler notes the
// first signal; the run ends at its next print item, or from the handler at
// once while the program waits (for input, or on a screen write); a block
// write to a pipe is given up once its reader stops taking bytes. Only a
// program that installs the handlers takes the signals; in any other the
// flag is never set. The handlers' state is break_key.cpp's own.
#pragma once

// Takes the three signals, each unless the caller left it ignored (a job in
// the background, nohup), and the timer of a block write that waits.
void install_break_handlers();
bool break_pending();
// Acts on the break: its flag is cleared, the signal is kept, and the run
// stops by a Stop (stop.h).
[[noreturn]] void raise_break();
// Throws away keys typed ahead when standard input is a terminal.
void discard_typed_keys();
// Ends the process by the first signal that came, as the shell expects of a
// program that a signal stopped: a shell loop around it stops too.
[[noreturn]] void end_by_break();

// A stretch in which the program may wait for input (opening the listing,
// reading a line of it): a break already pending stops the run at its start
// as at a print item; one that comes during it ends the process at once.
// Nothing is being written then, so the output keeps its whole blocks. With
// end_screen_line, the handler first ends the terminal's unfinished line.
class InputWait {
public:
  explicit InputWait(bool end_screen_line);
  ~InputWait();
  InputWait(const InputWait &) = delete;
  InputWait &operator=(const InputWait &) = delete;
};

// What a signal means to a write (write_all.h).
enum class OnSignal {
  // Go on until every byte is out: a block write to a file, which never
  // waits long. A signal that comes is taken as it would be without it.
  go_on,
  // The screen and standard error: a break already pending stops the write
  // before its first byte, and one that comes while it waits ends the
  // process at once.
  stop,
  // The same, for a write that leaves a terminal's line unfinished: the
  // handler ends the line before it ends the process, so that the prompt
  // starts on a line of its own, also when the signal comes just as the
  // bytes have gone out.
  stop_end_line,
  // A block write to a pipe or device: it goes on while the reader takes
  // bytes; once a signal has come, a tick of the half-second timer with no
  // byte taken since the tick before gives it up.
  give_up,
};

// What write_all gives besides 0 (every byte went out) and an errno.
constexpr int kStoppedBySignal = -1;
// The run stops by the break where a write stopped for it; any other
// result is given back.
int raise_if_stopped(int write_result);

// One write of write_all under its rule, from before its first byte to after
// its last: a signal that comes during it is taken as the rule says. The
// handler's state is set first, and the flag looked at after it, so that no
// signal falls between the two.
class WriteWait {
public:
  explicit WriteWait(OnSignal rule);
  ~WriteWait();
  WriteWait(const WriteWait &) = delete;
  WriteWait &operator=(const WriteWait &) = delete;
  // A break was pending at the start, and the rule stops for it.
  bool stopped_at_start() const { return stopped_at_start_; }
  // Looked at after each call of the write, which took bytes or none: true
  // when the rule gives the write up.
  bool gives_up(bool took_bytes);

private:
  OnSignal rule_;
  int outer_state_; // the state the write was made in, put back at its end
  bool stopped_at_start_ = false;
  bool seen_ = false;       // give_up: a signal has come, the timer runs
  bool progressed_ = false; // bytes taken since the last tick
};
