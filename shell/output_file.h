// The way both programs write: the output file, created or cut once it is
// known to be none of the files it must not be, then written through, one
// write a call.
#pragma once

#include "file_access.h"

#include <string>
#include <string_view>

struct OutputFile {
  OpenFile file;
  // A pipe, FIFO, socket or device: a block write may wait there on a
  // reader that has stopped, so a signal may give it up (break_key.h).
  bool stream = false;
};

// Creates or cuts the file, or takes standard output for "-". Refused with
// 75 when it is the open input file (by any name; a character device may be
// both), standard error, or standard output unless screen_is_free (nothing
// goes to the screen, as with -q); these are found on the file as opened,
// before anything is cut.
void open_for_writing(OutputFile &f, const std::string &name,
                      const OpenFile &input, bool screen_is_free,
                      FailurePosition where);

// One write of the bytes, exactly as they are.
void write_text(OutputFile &f, std::string_view text, FailurePosition where);
void write_line_end(OutputFile &f, FailurePosition where);

// Which standard streams the name denotes: the file that standard output
// or standard error has open (a regular file or a FIFO, as the shell's >
// or >> opens it), or "-" for standard output. Whatever goes to such a
// stream would land in the output. A look by name before the start, so
// that nothing goes there; the refusal itself comes from open_for_writing.
struct NamedStreams {
  bool screen = false, errors = false;
};
NamedStreams streams_named_by(const std::string &name);
