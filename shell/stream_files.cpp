// Standard streams against the files of a run.
#include "stream_files.h"

#include <unistd.h>

bool holds_data(const struct stat &st) {
  // A pipe counts too, since stray text in it would mix with the data.
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
}

bool stream_holds(int stream, const struct stat &file) {
  struct stat st {};
  // A closed stream fails fstat and so matches nothing; /dev/null on both sides is already ruled
  // out by holds_data.
  return holds_data(file) && fstat(stream, &st) == 0 && same_file(st, file);
}

NamedStreams streams_named_by_input(const char *name) {
  struct stat named {};
  int found = names_standard_stream(name) ? fstat(STDIN_FILENO, &named)
                                          : stat(name, &named);
  // A failed lookup is no error here: both flags stay false.
  if (found != 0 || !holds_data(named)) return {};
  return {stream_holds(STDOUT_FILENO, named),
          stream_holds(STDERR_FILENO, named)};
}

void refuse_input_of_streams(const OpenFile &input, bool screen_is_free,
                             FailurePosition where) {
  struct stat in = stat_of(input, where);
  if (!screen_is_free && stream_holds(STDOUT_FILENO, in))
    raise_error(ErrorCode::access_refused, where, input.name,
                "standard output is the input file");
  // Checked even when the screen is free: with -q, ">> in" passes but "2>> in" is refused, as
  // messages still go out.
  if (stream_holds(STDERR_FILENO, in))
    raise_error(ErrorCode::access_refused, where, input.name,
                "standard error is the input file");
}
