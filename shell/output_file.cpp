// Opening and writing the output file.
#include "output_file.h"

#include "break_key.h"
#include "write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The programs' own reasons for refusing an output. Standard output as the
// output is refused for the screen's sake, so the reason says how to have
// it: the output that may not be a terminal is packhex's bytes, any other
// dumphex's listing.
constexpr const char *kSameFile = "the output names the input file";
constexpr const char *kScreenFileListing =
    "standard output is the output file; give -q to write the listing there";
constexpr const char *kScreenFileBytes =
    "standard output is the output file; give -q to write the bytes there";
constexpr const char *kErrorsFile = "standard error is the output file";
constexpr const char *kTerminal = "the output is a terminal";

const char *screen_file(const OutputRule &rule) {
  return rule.no_terminal ? kScreenFileBytes : kScreenFileListing;
}

// The names by which a program opens its standard output again.
bool names_standard_output(std::string_view name) {
  return name == "/dev/stdout" || name == "/dev/fd/1" ||
         name == "/proc/self/fd/1";
}

// "-", or such a name where opening it again would lose what the caller
// keeps: >> appends to a file that the open would cut, and a socket cannot
// be opened at all. A file opened with > or 1<> is opened and cut, so that
// no stale bytes stay behind.
bool written_through_standard_output(std::string_view name) {
  if (names_standard_stream(name)) return true;
  if (!names_standard_output(name)) return false;
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  struct stat st {};
  return (flags >= 0 && (flags & O_APPEND)) ||
         (fstat(STDOUT_FILENO, &st) == 0 && !S_ISREG(st.st_mode));
}

// The device a terminal is, whatever name it was opened by (/dev/tty
// stands for the controlling terminal); none for a file that is no
// terminal.
std::optional<unsigned> terminal_device(int fd) {
  unsigned device = 0;
  if (ioctl(fd, TIOCGDEV, &device) != 0) return std::nullopt;
  return device;
}

std::optional<unsigned> controlling_terminal() {
  int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<unsigned> device = terminal_device(fd);
  close(fd);
  return device;
}

// A file that a standard stream has open, whose holder would go on with
// the old file once a new one took its name.
bool held_by_standard_stream(const struct stat &out) {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (stream_holds(fd, out)) return true;
  return false;
}

// The file closes as the error leaves its owner.
[[noreturn]] void refuse(OutputFile &f, const char *reason,
                         FailurePosition where) {
  raise_error(ErrorCode::access_refused, where, f.file.name, reason);
}

// A terminal opened by name: the screen's own, under another name, takes
// no output while the screen is written; with no_terminal, neither it nor
// the controlling terminal takes any.
void refuse_terminal(OutputFile &f, const OutputRule &rule) {
  std::optional<unsigned> device = terminal_device(f.file.fd);
  if (!device) return;
  bool screen = device == terminal_device(STDOUT_FILENO);
  if (rule.no_terminal && (screen || device == controlling_terminal()))
    refuse(f, kTerminal, rule.terminal);
  if (screen && !rule.screen_is_free)
    refuse(f, screen_file(rule), rule.terminal);
}

void write_pieces(OutputFile &f, iovec *pieces, int count,
                  FailurePosition where) {
  int err = raise_if_reader_left(raise_if_stopped(
      write_all(f.file.fd, pieces, count,
                f.stream ? OnSignal::give_up : OnSignal::go_on)));
  if (err != 0) fail(err, f.file, where);
}

} // namespace

void open_for_writing(OutputFile &f, const std::string &name,
                      const OpenFile &input, const OutputRule &rule) {
  bool through_screen = written_through_standard_output(name);
  if (through_screen) {
    f.file.name = name;
    if (rule.no_terminal && terminal_device(STDOUT_FILENO))
      refuse(f, kTerminal, rule.terminal);
    if (!rule.screen_is_free) refuse(f, screen_file(rule), rule.open);
    take_standard_stream(f.file, name, STDOUT_FILENO, rule.open);
  } else {
    // A FIFO with no reader is refused (ENXIO) rather than waited on.
    open_named(f.file, name, O_WRONLY | O_CREAT | O_NONBLOCK, STDOUT_FILENO,
               rule.open);
  }
  // The file is cut only once it is known to be none of the files it must
  // not be: the checks are made on what was opened, so no rename in between
  // can make the program cut its own input.
  struct stat out = stat_of(f.file, rule.open);
  struct stat in {};
  const bool input_known = input.fd >= 0 && !S_ISCHR(out.st_mode);
  if (input_known) in = stat_of(input, rule.open);
  if (input_known && same_file(in, out)) refuse(f, kSameFile, rule.open);
  if (!through_screen && S_ISCHR(out.st_mode)) refuse_terminal(f, rule);
  if (!rule.screen_is_free && stream_holds(STDOUT_FILENO, out))
    refuse(f, screen_file(rule), rule.open);
  if (stream_holds(STDERR_FILENO, out)) refuse(f, kErrorsFile, rule.open);
  f.stream = !S_ISREG(out.st_mode);
  // Standard output is written where the caller left it, as >> asks. An
  // empty file is left as it is, as O_TRUNC leaves a file it has just
  // created (a new output is one): on ext4 a cut, even of nothing, makes
  // the close flush the whole output to disk. A file with bytes keeps them
  // until the run is complete where it can be replaced; from a stream, the
  // output is written as the stream comes.
  if (through_screen || !S_ISREG(out.st_mode) || out.st_size == 0) return;
  if (input_known && S_ISREG(in.st_mode) && !held_by_standard_stream(out) &&
      begin_replacement(f.replacement, f.file, name, out, rule.replace))
    return;
  if (ftruncate(f.file.fd, 0) != 0) fail(errno, f.file, rule.open);
}

void finish_output(OutputFile &f, const FinishPositions &at) {
  if (f.replacement.path.empty())
    close_file(f.file, at.close);
  else
    replace_by_new_file(f.replacement, f.file, at);
}

int abandon_output(OutputFile &f) {
  int closed = close_with_errno(f.file);
  int removed = remove_new_file(f.replacement);
  return closed != 0 ? closed : removed;
}

void write_text(OutputFile &f, std::string_view text, FailurePosition where) {
  iovec one = piece(text);
  write_pieces(f, &one, 1, where);
}

NamedStreams streams_named_by(const char *name) {
  if (written_through_standard_output(name)) return {true, false};
  struct stat named {};
  if (stat(name, &named) != 0 || !holds_data(named)) return {};
  return {stream_holds(STDOUT_FILENO, named),
          stream_holds(STDERR_FILENO, named)};
}
