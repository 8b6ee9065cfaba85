// What the two floors share: the calls dumphex and packhex make around
// their conversion, in the programs' order and with their flags, so that a
// floor differs from its program only in the work between the calls.
// Linked with libc alone, as the programs are (their C++ runtime is linked
// in), so that the loader maps the same one library for both.
#pragma once

#ifndef HEXPAIR_VERSION
#error "HEXPAIR_VERSION must be set by the build"
#endif

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "floor_signals.h"

struct floor_run {
  bool quiet; // -q: nothing on standard output, as the programs' -q
  const char *input, *output;
  int in, out;
  struct stat in_st;      // the input as opened, looked at once
  struct stat streams[3]; // the standard streams, each looked at once,
  bool streams_looked[3]; // where first needed
};

static inline void floor_fail(const char *what) {
  perror(what);
  exit(1);
}

// The programs' refusals of an output (status 75), without the report.
static inline void floor_refuse(const char *why) {
  fprintf(stderr, "%s\n", why);
  exit(75);
}

// [-q] INPUT OUTPUT. `room` bytes of working memory are taken first: the
// programs' C++ runtime takes its first block (the exception pool) before
// main, and glibc's first allocation costs a getrandom and two brk calls.
static inline void *floor_begin(struct floor_run *r, int argc, char **argv,
                                size_t room, const char *usage) {
  void *memory = malloc(room);
  if (memory == NULL) floor_fail("malloc");
  r->quiet = argc == 4 && strcmp(argv[1], "-q") == 0;
  if (argc != 3 + (r->quiet ? 1 : 0)) {
    fprintf(stderr, "usage: %s\n", usage);
    exit(2);
  }
  r->input = argv[argc - 2];
  r->output = argv[argc - 1];
  memset(r->streams_looked, 0, sizeof r->streams_looked);
  // The programs open /dev/null in place of a closed standard stream, which
  // one poll finds.
  struct pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(fds, 3, 0) < 0) floor_fail("poll");
  for (int fd = 0; fd <= 2; ++fd)
    if ((fds[fd].revents & POLLNVAL) &&
        open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
      floor_fail("/dev/null");
  floor_take_signals();
  return memory;
}

static inline bool floor_holds_data(const struct stat *st) {
  return S_ISREG(st->st_mode) || S_ISFIFO(st->st_mode);
}

static inline bool floor_same_file(const struct stat *a, const struct stat *b) {
  return a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

static inline const struct stat *floor_stream(struct floor_run *r, int fd) {
  if (!r->streams_looked[fd] && fstat(fd, &r->streams[fd]) != 0)
    memset(&r->streams[fd], 0, sizeof r->streams[fd]);
  r->streams_looked[fd] = true;
  return &r->streams[fd];
}

static inline bool floor_is_stream_file(struct floor_run *r, int fd,
                                        const struct stat *out) {
  return floor_holds_data(out) && floor_same_file(floor_stream(r, fd), out);
}

// Whether a look by name can find a stream that writes into a file.
static inline bool floor_streams_may_hold(struct floor_run *r) {
  return (!r->quiet && floor_holds_data(floor_stream(r, STDOUT_FILENO))) ||
         floor_holds_data(floor_stream(r, STDERR_FILENO));
}

// Screen text in the programs' pieces, one write each; screen errors are
// ignored, as by the programs.
static inline void floor_screen(const struct floor_run *r, const char *text) {
  if (r->quiet) return;
  ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
  (void)ignored;
}

// From the terminal test to the announcement. The names are written as
// given: the benchmark's names are short and simple, so the programs show
// them unchanged and wrap no line.
static inline void floor_announce(struct floor_run *r, const char *description1,
                                  const char *description2) {
  // The programs clear a terminal's screen, where one is shown.
  if (!r->quiet && S_ISCHR(floor_stream(r, STDOUT_FILENO)->st_mode))
    (void)isatty(STDOUT_FILENO);
  // Whether the output, then the input, is the screen's or the errors'
  // file, as the programs ask before the first screen write; the floor is
  // run with neither.
  const char *names[] = {r->output, r->input};
  for (int i = 0; i < 2; ++i) {
    struct stat named;
    if (!floor_streams_may_hold(r) || stat(names[i], &named) != 0) continue;
    if (!r->quiet) (void)floor_is_stream_file(r, STDOUT_FILENO, &named);
    (void)floor_is_stream_file(r, STDERR_FILENO, &named);
  }
  floor_screen(r, "Проект ");
  floor_screen(r, "\"");
  floor_screen(r, "hexpair");
  floor_screen(r, "\"");
  floor_screen(r, ", версия " HEXPAIR_VERSION);
  floor_screen(r, "\n");
  floor_screen(r, description1);
  floor_screen(r, "\n");
  floor_screen(r, description2);
  floor_screen(r, "\n");
  floor_screen(r, "\n");
  floor_screen(r, "\n");
  floor_screen(r, "Файл ");
  floor_screen(r, r->input);
  floor_screen(r, " транслируется в файл ");
  floor_screen(r, r->output);
  floor_screen(r, "\n");
  floor_screen(r, "\n");
  floor_screen(r, "Трансляция");
  floor_screen(r, "\n");
}

// The open and the one look at what it opened.
static inline void floor_open_input(struct floor_run *r) {
  r->in = open(r->input, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (r->in < 0 || fstat(r->in, &r->in_st) != 0) floor_fail(r->input);
}

// The programs' refusal of an input that standard output (unless -q) or
// standard error writes into, made on the input as opened.
static inline void floor_check_input(struct floor_run *r) {
  if (!r->quiet && floor_is_stream_file(r, STDOUT_FILENO, &r->in_st))
    floor_refuse("standard output is the input file");
  if (floor_is_stream_file(r, STDERR_FILENO, &r->in_st))
    floor_refuse("standard error is the input file");
}

// The programs' open of the output: non-blocking (a FIFO with no reader is
// refused), then blocking again where it is no regular file; refused when
// it is the input or a stream the program writes; cut only after these
// checks, and only when it holds bytes.
static inline void floor_open_output(struct floor_run *r) {
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  r->out = open(r->output, flags, 0666);
  struct stat out;
  if (r->out < 0 || fstat(r->out, &out) != 0) floor_fail(r->output);
  if (!S_ISREG(out.st_mode) && fcntl(r->out, F_SETFL, flags & ~O_NONBLOCK) < 0)
    floor_fail(r->output);
  if (!S_ISCHR(out.st_mode) && floor_same_file(&r->in_st, &out))
    floor_refuse("the output names the input file");
  if (!r->quiet && floor_is_stream_file(r, STDOUT_FILENO, &out))
    floor_refuse("standard output is the output file");
  if (floor_is_stream_file(r, STDERR_FILENO, &out))
    floor_refuse("standard error is the output file");
  if (S_ISREG(out.st_mode) && out.st_size > 0 && ftruncate(r->out, 0) != 0)
    floor_fail(r->output);
}

static inline int floor_end(const struct floor_run *r) {
  if (close(r->in) != 0) floor_fail(r->input);
  if (close(r->out) != 0) floor_fail(r->output);
  return 0;
}
