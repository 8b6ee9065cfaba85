// The standard streams as files: which of them writes into a file that the
// program reads or writes, so that neither the screen nor a message lands
// in it.
#pragma once

#include "file_access.h"

// What the shell opens for > and >>: a file that screen text could spoil. A
// terminal or another device keeps nothing that is written to it.
bool holds_data(const struct stat &st);
// True when the stream (STDOUT_FILENO, STDERR_FILENO) has the file open
// and the file holds data.
bool stream_holds(int stream, const struct stat &file);

// Which standard streams write into a file. A look by name before the
// start, so that nothing goes there; the refusal itself comes from the file
// as opened.
struct NamedStreams {
  bool screen = false, errors = false;
};
// The input's name (or "-", standard input), as main was given it.
NamedStreams streams_named_by_input(const char *name);

// Refuses the opened input with 75 when standard output (unless the screen
// is free: nothing goes to it, as with -q) or standard error writes into
// it: the screen or a message would land in the input before it is read.
void refuse_input_of_streams(const OpenFile &input, bool screen_is_free,
                             FailurePosition where);
