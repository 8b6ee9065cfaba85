// Reading records in order.
#include "record_input.h"

#include "retry.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// Reads and drops the bytes of a stream, in pieces as big as a pipe holds.
void drop_bytes(RecordInput &f, std::uint64_t count, FailurePosition where) {
  std::array<unsigned char, 65536> room;
  while (count > 0) {
    std::size_t want = count < room.size() ? count : room.size();
    ssize_t n =
        retry_interrupted([&] { return read(f.file.fd, room.data(), want); });
    if (n < 0) fail(errno, f.file, where);
    if (n == 0) {
      f.ended = true;
      return;
    }
    count -= static_cast<std::uint64_t>(n);
  }
}

} // namespace

void open_for_record_reading(RecordInput &f, const std::string &name,
                             FailurePosition where) {
  open_named(f.file, name, O_RDONLY, STDIN_FILENO, where);
  // Refused before the output is created.
  if (S_ISDIR(f.file.st.st_mode)) {
    close_quietly(f.file);
    fail(EISDIR, f.file, where);
  }
}

void skip_input(RecordInput &f, std::uint64_t count, const SkipPositions &at) {
  if (count == 0) return;
  const int fd = f.file.fd;
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) {
    if (errno != ESPIPE) fail(errno, f.file, at.find);
    drop_bytes(f, count, at.read);
    return;
  }
  constexpr auto kLast = std::numeric_limits<off_t>::max();
  const bool fits = count <= static_cast<std::uint64_t>(kLast - here);
  if (fits) {
    if (lseek(fd, here + static_cast<off_t>(count), SEEK_SET) >= 0) return;
    if (errno != EINVAL) fail(errno, f.file, at.seek);
  }
  // A place past what the file system or device can hold is past the end
  // of the input: the input is left at its end, as reading it through
  // would leave it. Refused for any other reason, EINVAL is reported.
  off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) fail(errno, f.file, at.seek_end);
  if (fits && end > here && static_cast<std::uint64_t>(end - here) > count)
    fail(EINVAL, f.file, at.seek);
  f.ended = true;
}

std::size_t read_bytes(RecordInput &f, unsigned char *at, std::size_t want,
                       bool whole, FailurePosition where) {
  if (f.left < want) want = static_cast<std::size_t>(f.left);
  std::size_t got = 0;
  while (!f.ended && got < want) {
    ssize_t n = retry_interrupted(
        [&] { return read(f.file.fd, at + got, want - got); });
    if (n < 0) fail(errno, f.file, where);
    if (n == 0) f.ended = true;
    got += static_cast<std::size_t>(n);
    f.left -= static_cast<std::uint64_t>(n);
    if (!whole) break;
  }
  if (f.left == 0) f.ended = true; // the part has been read
  return got;
}
