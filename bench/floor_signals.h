// The programs' signal handlers, for the floors: both take Ctrl+C, SIGTERM
// and SIGHUP, and SIGPIPE and SIGXFSZ, each unless ignored at start, with
// the same calls, masks and flags; SIGALRM is looked at only for a write to
// a stream, and taken only once a signal comes during a block write, which
// no timed run meets.
#pragma once

#include <signal.h>
#include <stdbool.h>
#include <stddef.h>
#include <string.h>

static void floor_on_signal(int sig, siginfo_t *info, void *context) {
  (void)info;
  (void)context;
  signal(sig, SIG_DFL);
  raise(sig);
}

// The programs let the kernel's own SIGPIPE and SIGXFSZ pass, so that the
// write fails with its errno.
static void floor_on_write_signal(int sig, siginfo_t *info, void *context) {
  (void)sig;
  (void)info;
  (void)context;
}

// One call: the old disposition comes back from the one that sets the
// handler, and is put back where the caller ignored the signal.
static void floor_take(int sig, void (*handler)(int, siginfo_t *, void *),
                       int flags) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = SA_SIGINFO | flags;
  struct sigaction old;
  sigaction(sig, &action, &old);
  if (old.sa_handler == SIG_IGN) sigaction(sig, &old, NULL);
}

static void floor_take_signals(void) {
  static const int writes[] = {SIGPIPE, SIGXFSZ};
  for (size_t i = 0; i < sizeof writes / sizeof writes[0]; ++i)
    floor_take(writes[i], floor_on_write_signal, SA_RESTART);
  static const int taken[] = {SIGINT, SIGTERM, SIGHUP};
  for (size_t i = 0; i < sizeof taken / sizeof taken[0]; ++i)
    floor_take(taken[i], floor_on_signal, 0);
}
