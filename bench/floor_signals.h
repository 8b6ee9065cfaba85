// The programs' signal handlers, for the floors: both take Ctrl+C, SIGTERM
// and SIGHUP, and SIGPIPE and SIGXFSZ, each unless ignored at start, with
// the same calls, masks and flags, then look at the mask for a SIGALRM
// that the caller blocked; SIGALRM is taken only then, or once a signal
// comes during a block write, which no timed run meets.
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

static bool floor_ignored_at_start(int sig) {
  struct sigaction old;
  sigaction(sig, NULL, &old);
  return old.sa_handler == SIG_IGN;
}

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
  sigaction(sig, &action, NULL);
}

static void floor_take_signals(void) {
  static const int writes[] = {SIGPIPE, SIGXFSZ};
  for (size_t i = 0; i < sizeof writes / sizeof writes[0]; ++i)
    if (!floor_ignored_at_start(writes[i]))
      floor_take(writes[i], floor_on_write_signal, SA_RESTART);
  static const int taken[] = {SIGINT, SIGTERM, SIGHUP};
  for (size_t i = 0; i < sizeof taken / sizeof taken[0]; ++i)
    if (!floor_ignored_at_start(taken[i]))
      floor_take(taken[i], floor_on_signal, 0);
  sigset_t mask;
  sigprocmask(SIG_BLOCK, NULL, &mask);
}
