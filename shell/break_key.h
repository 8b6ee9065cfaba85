// The break key (Ctrl+C, SIGINT). The handler sets a flag, read by the
// console at the start of each print item; while the program waits for
// input, it ends the process itself. Only a program that installs the
// handler takes the key; in any other the flag is never set.
#pragma once

// Takes SIGINT, unless the caller left it ignored (a job started in the
// background keeps ignoring it).
void install_break_handler();
bool break_pending();
// Throws away keys typed ahead when standard input is a terminal.
void discard_typed_keys();
// Ends the process by SIGINT, as the shell expects of a program that Ctrl+C
// stopped: a shell loop around it stops too.
[[noreturn]] void end_by_break();

// A stretch in which the program may wait for input (opening the listing,
// reading a chunk of it). A break already pending stops the run at its start
// as at a print item; one that comes during it ends the process from the
// handler at once. Nothing is being written then, so the output keeps its
// whole blocks. With end_screen_line, the handler first ends the unfinished
// line of the terminal on standard output.
class InputWait {
public:
  explicit InputWait(bool end_screen_line);

  ~InputWait();
  InputWait(const InputWait &) = delete;
  InputWait &operator=(const InputWait &) = delete;
};
