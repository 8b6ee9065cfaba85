// The break key and its kin: SIGINT, SIGTERM and SIGHUP, taken alike, and
// what each means wherever it comes. The handler notes the first signal;
// the run ends at its next print item or record, or from the handler at
// once while the program waits (for input, or on a screen write); a block
// write to a pipe is given up once its reader stops taking bytes. SIGPIPE,
// SIGXFSZ and SIGALRM mean what they mean without the program, unless the
// kernel sends them for the program's own writes and timer. The handlers'
// state is break_key.cpp's own.
#pragma once

#include <csignal>

// Takes the three signals, each unless the caller left it ignored (a job in
// the background, nohup), and SIGPIPE and SIGXFSZ unless ignored: those the
// kernel sends for the program's own writes are let pass, so that the write
// fails with its errno; those that another process sends kill as by
// default. SIGALRM keeps the caller's disposition until the give-up timer
// first runs.
void install_signal_handlers();
// Before the first block write to a pipe or device (whose give-up timer a
// handler starts): where the caller blocked SIGALRM, it is taken and
// unblocked, so that the timer ticks, and one from another process is
// dropped, as the caller's mask would have left it.
void prepare_give_up_time();
bool break_pending();
// Acts on the break: its flag is cleared, the signal is kept, and the run
// stops by a Stop (stop.h).
[[noreturn]] void raise_break();
// Ends the process by the first signal that came, as the shell expects of a
// program that a signal stopped: a shell loop around it stops too. A
// terminal's unfinished line is ended first (with end_screen_line) and keys
// typed ahead are thrown away (after a break key), each only where the
// program is in the terminal's foreground: a job in the background is not
// stopped for it (SIGTTOU), nor takes keys typed for another.
[[noreturn]] void end_by_break(bool end_screen_line);

// The new file of an output being replaced (replaced_output.h): while a
// path is set, a death by a signal removes that file first. The path
// stays the caller's; nullptr forgets it.
void remove_at_death(const char *path);
// Every signal held back for a few calls, here the making of the new file
// and the setting of its path, so that no death falls between them.
class SignalsHeld {
public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld &) = delete;
  SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
  sigset_t outer_;
};

// A stretch in which the program may wait for input (opening the input,
// reading a line or record of it): a break already pending stops the run at
// its start as at a print item; one that comes during it ends the process
// at once. Nothing is being written then, so the output keeps its whole
// blocks and lines. With end_screen_line, the handler first ends the
// terminal's unfinished line.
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
  // bytes; the first signal starts the half-second timer (later ones do not
  // put it off), and a tick with no byte taken since the tick before gives
  // the write up.
  give_up,
};

// What write_all gives besides 0 (every byte went out) and an errno.
constexpr int kStoppedBySignal = -1;
// The run stops by the break where a write stopped for it; any other
// result is given back.
int raise_if_stopped(int write_result);
// A write to the output whose reader has gone (EPIPE, or ECONNRESET on a
// socket) ends the run as it ends every filter: nothing more is written,
// and the process dies by SIGPIPE (by a break that came first, if one did).
// Where the caller started the program with SIGPIPE ignored, the failure is
// given back to be reported, as is any other result.
int raise_if_reader_left(int write_result);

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
