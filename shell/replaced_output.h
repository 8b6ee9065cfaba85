// An existing output replaced only by a complete run: whether it may be,
// the new file beside it that the run writes, and the rename of that file
// over the output at the end. Until then the output keeps what it held.
#pragma once

#include "file_access.h"

#include <string>

// The new file ".NAME.hexpair-XXXXXX" in the folder of the output (of the
// file a symbolic link names). Removed unless it took the output's place;
// a death by a signal removes it too (break_key.h).
struct NewFile {
  std::string path;   // empty: the output is written in place
  std::string target; // the output's own name, links followed

  NewFile() = default;
  NewFile(const NewFile &) = delete;
  NewFile &operator=(const NewFile &) = delete;
  ~NewFile();
};

// Where each step of a replacement reports its failure.
struct ReplacePositions {
  FailurePosition look{};   // the output's attributes, links and folder
  FailurePosition create{}; // the new file
  FailurePosition keep{};   // the output's owner, group and mode given to it
  FailurePosition close{};  // the output as first opened, no longer needed
};

// The output `out` (opened as f, its status `st`) for a run from a regular
// input: replaced when it holds bytes, is a regular file with one link, no
// ACL or other extended attribute, whose owner and group the process can
// give the new file, in a folder that takes one and is not sticky with the
// output another's. Then f takes the new file's descriptor, made with the
// output's mode, owner and group, and true comes back. False leaves f the
// output, to be written in place. `name` is the output's name as given;
// the caller has ruled out the names of standard streams and the files
// they hold.
bool begin_replacement(NewFile &n, OpenFile &f, const std::string &name,
                       const struct stat &st, const ReplacePositions &at);

// The end of a complete run: the new file goes to disk (fsync), is closed
// and renamed over the output. A break that came before the rename ends
// the run instead, the output as it was. A rename that fails removes the
// new file and reports its error.
struct FinishPositions {
  FailurePosition close{};  // the file written, as the output's close
  FailurePosition sync{};   // fsync of the new file
  FailurePosition rename{}; // the new file over the output
};
void replace_by_new_file(NewFile &n, OpenFile &f, const FinishPositions &at);
// The end of a run whose input was invalid: the new file, closed, is
// removed, and the output keeps what it held; the errno of a removal that
// failed, or 0, for a run whose status is decided already.
int remove_new_file(NewFile &n);
