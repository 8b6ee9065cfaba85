// Standard streams against the files of a run.
#include "stream_files.h"

#include <unistd.h>

// Finds out whether standard output or standard error writes into the input, comparing stat
// results instead of names. The checks share the looks cached in StandardStreams. Those by name
// only report, while the one on the opened file raises an error.
bool holds_data(const struct stat &st) {
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
}

const struct stat &look_at_stream(StandardStreams &streams, int fd) {
  struct stat &st = streams.looks[fd];
  // A failed look is zeroed, and mode 0 is neither a regular file nor a pipe; it is not retried.
  if (!streams.looked[fd] && fstat(fd, &st) != 0) st = {};
  streams.looked[fd] = true;
  return st;
}

bool stream_holds(StandardStreams &streams, int fd, const struct stat &file) {
  // Testing the kind first lets one terminal serve as both input and screen.
  return holds_data(file) && same_file(look_at_stream(streams, fd), file);
}

bool streams_may_hold_files(StandardStreams &streams, bool screen_is_free) {
  return (!screen_is_free &&
          holds_data(look_at_stream(streams, STDOUT_FILENO))) ||
         holds_data(look_at_stream(streams, STDERR_FILENO));
}

NamedStreams streams_holding(StandardStreams &streams, const struct stat &named,
                             bool screen_is_free) {
  return {!screen_is_free && stream_holds(streams, STDOUT_FILENO, named),
          stream_holds(streams, STDERR_FILENO, named)};
}

NamedStreams streams_named_by_input(const char *name, StandardStreams &streams,
                                    bool screen_is_free) {
  if (names_standard_stream(name))
    return streams_holding(streams, look_at_stream(streams, STDIN_FILENO),
                           screen_is_free);
  struct stat named {};
  // A name that stat cannot find reports no stream and raises nothing.
  if (!streams_may_hold_files(streams, screen_is_free) ||
      stat(name, &named) != 0)
    return {};
  return streams_holding(streams, named, screen_is_free);
}

void refuse_input_of_streams(const OpenFile &input, StandardStreams &streams,
                             bool screen_is_free, FailurePosition where) {
  // With both streams on the input, as after > f 2>&1, the error names standard output.
  if (!screen_is_free && stream_holds(streams, STDOUT_FILENO, input.st))
    raise_error(ErrorCode::access_refused, where, input.name,
                "standard output is the input file");
  if (stream_holds(streams, STDERR_FILENO, input.st))
    raise_error(ErrorCode::access_refused, where, input.name,
                "standard error is the input file");
}
