// The way both programs write: the output file, created, replaced or cut
// once it is known to be none of the files it must not be, then written
// through, one write a call.
#pragma once

#include "file_access.h"
#include "replaced_output.h"
#include "stream_files.h"

#include <string>
#include <string_view>

struct OutputFile {
  OpenFile file;
  // A pipe, FIFO, socket or device: a block write may wait there on a
  // reader that has stopped, so a signal may give it up (break_key.h).
  bool stream = false;
  // An existing output replaced by the run: file writes the new file,
  // which takes the output's name only at the end of a complete run.
  NewFile replacement;
};

// What the output may not be besides the input file and standard error,
// and where a refusal is reported.
struct OutputRule {
  // Nothing goes to the screen (-q): standard output may be the output,
  // also where it is a terminal.
  bool screen_is_free = false;
  // No terminal of the caller's takes the output, screen or not: the
  // terminal of standard output and the controlling terminal (packhex,
  // whose bytes would drive it).
  bool no_terminal = false;
  FailurePosition open{};     // the opening, and the refusals that come with it
  FailurePosition terminal{}; // the output is such a terminal
  ReplacePositions replace{}; // the steps of an existing output's replacement
  // A second input the output may not be either (dumphex --diff=OLD).
  const OpenFile *other_input = nullptr;
};

// Creates the file, or takes standard output for "-". Refused with 75 when
// it is the open input file (by any name; a character device may be both),
// standard error, or standard output (also its terminal by another name)
// unless the screen is free; with no_terminal, a terminal of the caller's
// comes first. These are found on the file as opened, before anything is
// cut. An existing regular file that holds bytes, from a regular input, is
// replaced where begin_replacement allows it (replaced_output.h) and no
// standard stream has it open; else it is cut and written in place.
// /dev/stdout, /dev/fd/1 and /proc/self/fd/1 are standard output itself
// where it appends (>>) or is no regular file; else (>, 1<>) they are
// opened and cut as any name, and written in place. The rule's other
// input is kept as the input is.
void open_for_writing(OutputFile &f, const std::string &name,
                      const OpenFile &input, StandardStreams &streams,
                      const OutputRule &rule);

// The end of the output of a complete run: closed; a replaced output takes
// the new file (replace_by_new_file).
void finish_output(OutputFile &f, const FinishPositions &at);
// The end of the output of a run whose input was invalid: closed, and a
// replaced output keeps what it held (remove_new_file); the errno of a
// close or removal that failed, or 0.
int abandon_output(OutputFile &f);

// One write of the bytes, exactly as they are.
void write_text(OutputFile &f, std::string_view text, FailurePosition where);

// Which standard streams the output's name denotes: the file that standard
// output or standard error has open, or standard output itself ("-", or a
// name that is written through it), as main was given it. Whatever goes to
// such a stream would land in the output. The name is looked at only where
// a stream may hold a file.
NamedStreams streams_named_by(const char *name, StandardStreams &streams,
                              bool screen_is_free);
