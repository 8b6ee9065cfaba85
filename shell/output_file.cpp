// Opening and writing the output file.
#include "output_file.h"

#include "write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The programs' own reasons for refusing an output.
constexpr const char *kSameFile = "the output names the input file";
constexpr const char *kScreenFile = "standard output is the output file";
constexpr const char *kErrorsFile = "standard error is the output file";

// What the shell opens for > and >>: a file that screen text could spoil.
bool holds_data(const struct stat &st) {
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
}

bool is_stream_file(int fd, const struct stat &out) {
  struct stat st {};
  return holds_data(out) && fstat(fd, &st) == 0 && same_file(st, out);
}

// The file closes as the error leaves its owner.
[[noreturn]] void refuse(OutputFile &f, const char *reason,
                         FailurePosition where) {
  raise_error(ErrorCode::access_refused, where, f.file.name, reason);
}

void write_pieces(OutputFile &f, iovec *pieces, int count,
                  FailurePosition where) {
  int err = write_all(f.file.fd, pieces, count,
                      f.stream ? OnSignal::give_up : OnSignal::go_on);
  if (err == kStoppedBySignal) raise_break();
  if (err != 0) fail(err, f.file, where);
}

} // namespace

void open_for_writing(OutputFile &f, const std::string &name,
                      const OpenFile &input, bool screen_is_free,
                      FailurePosition where) {
  if (names_standard_stream(name) && !screen_is_free) {
    f.file.name = name;
    raise_error(ErrorCode::access_refused, where, f.file.name, kScreenFile);
  }
  // A FIFO with no reader is refused (ENXIO) rather than waited on. The file
  // is cut only once it is known to be none of the files it must not be:
  // the checks are made on what was opened, so no rename in between can
  // make the program cut its own input.
  open_named(f.file, name, O_WRONLY | O_CREAT | O_NONBLOCK, STDOUT_FILENO,
             where);
  struct stat out = stat_of(f.file, where);
  if (input.fd >= 0 && !S_ISCHR(out.st_mode) &&
      same_file(stat_of(input, where), out))
    refuse(f, kSameFile, where);
  if (!screen_is_free && is_stream_file(STDOUT_FILENO, out))
    refuse(f, kScreenFile, where);
  if (is_stream_file(STDERR_FILENO, out)) refuse(f, kErrorsFile, where);
  f.stream = !S_ISREG(out.st_mode);
  // Standard output is written where the caller left it, as >> asks. An
  // empty file is left as it is, as O_TRUNC leaves a file it has just
  // created: on ext4 a cut, even of nothing, makes the close flush the
  // whole output to disk.
  if (!names_standard_stream(name) && S_ISREG(out.st_mode) && out.st_size > 0 &&
      ftruncate(f.file.fd, 0) != 0)
    fail(errno, f.file, where);
}

void write_text(OutputFile &f, std::string_view text, FailurePosition where) {
  iovec one = piece(text);
  write_pieces(f, &one, 1, where);
}

void write_line_end(OutputFile &f, FailurePosition where) {
  write_text(f, "\r\n", where);
}

NamedStreams streams_named_by(const std::string &name) {
  if (names_standard_stream(name)) return {true, false};
  struct stat named {};
  if (stat(name.c_str(), &named) != 0 || !holds_data(named)) return {};
  return {is_stream_file(STDOUT_FILENO, named),
          is_stream_file(STDERR_FILENO, named)};
}
