// SIGINT handler and the flag it sets: the one global a signal handler needs.
#include "break_key.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t break_flag = 0;

extern "C" void on_break(int) {
  break_flag = 1;
}
} // namespace

void install_break_handler() {
  struct sigaction action {};
  action.sa_handler = on_break;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART; // file operations go on undisturbed
  sigaction(SIGINT, &action, nullptr);
}

bool break_pending() {
  return break_flag != 0;
}

void discard_typed_keys() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}
