// The standard streams as files: which of them writes into a file that the
// program reads or writes, so that neither the screen nor a message lands
// in it.
#pragma once

#include "file_access.h"

// What the shell opens for > and >>: a file that screen text could spoil. A
// terminal or another device keeps nothing that is written to it.
bool holds_data(const struct stat &st);

// The standard streams of a run, each looked at once, where it is first
// needed: what a descriptor has open cannot change under the process, which
// alone sets its descriptors. A stream whose look failed holds no data.
struct StandardStreams {
  struct stat looks[3]{}; // by descriptor
  bool looked[3]{};
};
// The stream's look (STDIN_FILENO, STDOUT_FILENO or STDERR_FILENO).
const struct stat &look_at_stream(StandardStreams &streams, int fd);

// True when the stream has the file open and the file holds data.
bool stream_holds(StandardStreams &streams, int fd, const struct stat &file);

// Which standard streams write into a file. A look by name before the
// start, so that nothing goes there; the refusal itself comes from the file
// as opened.
struct NamedStreams {
  bool screen = false, errors = false;
};
// Whether a look by name can find a stream writing into the named file: a
// stream that writes a terminal or a device writes into no file. The
// screen does not count where it is free (nothing goes to it, as with -q).
bool streams_may_hold_files(StandardStreams &streams, bool screen_is_free);
// The streams that write into the file looked at; the screen does not
// count where it is free.
NamedStreams streams_holding(StandardStreams &streams, const struct stat &named,
                             bool screen_is_free);
// The input's name (or "-", standard input), as main was given it; looked
// at only where a stream may hold a file.
NamedStreams streams_named_by_input(const char *name, StandardStreams &streams,
                                    bool screen_is_free);

// Refuses the opened input with 75 when standard output (unless the screen
// is free) or standard error writes into it: the screen or a message would
// land in the input before it is read.
void refuse_input_of_streams(const OpenFile &input, StandardStreams &streams,
                             bool screen_is_free, FailurePosition where);
