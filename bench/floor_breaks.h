// packhex's signal handlers, for the pack floors: it takes Ctrl+C, SIGTERM
// and SIGHUP (unless ignored at start) and times a stopped reader with
// SIGALRM, and the floors set the same handlers with the same calls.
#pragma once

#include <signal.h>
#include <stddef.h>
#include <string.h>

static void floor_on_signal(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

static void floor_on_timer(int sig) {
  (void)sig;
}

static void floor_take(int sig, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  sigaction(sig, &action, NULL);
}

static void floor_take_breaks(void) {
  static const int taken[] = {SIGINT, SIGTERM, SIGHUP};
  for (size_t i = 0; i < sizeof taken / sizeof taken[0]; ++i) {
    struct sigaction old;
    sigaction(taken[i], NULL, &old);
    if (old.sa_handler != SIG_IGN) floor_take(taken[i], floor_on_signal);
  }
  floor_take(SIGALRM, floor_on_timer);
}
