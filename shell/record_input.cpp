// Reading records in order.
#include "record_input.h"

#include "retry.h"

#include <algorithm>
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
  if (S_ISREG(f.file.st.st_mode))
    f.size = static_cast<std::uint64_t>(f.file.st.st_size);
  if (!names_standard_stream(name)) f.place = 0;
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
    const off_t place = here + static_cast<off_t>(count);
    if (lseek(fd, place, SEEK_SET) >= 0) {
      f.place = static_cast<std::uint64_t>(place);
      return;
    }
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

std::optional<std::uint64_t> skip_to_last(RecordInput &f, std::uint64_t count,
                                          const SkipPositions &at) {
  const int fd = f.file.fd;
  const off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) {
    if (errno == ESPIPE) return std::nullopt;
    fail(errno, f.file, at.find);
  }
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) {
    if (errno == EINVAL || errno == ESPIPE) return std::nullopt;
    fail(errno, f.file, at.seek_end);
  }
  f.size = static_cast<std::uint64_t>(end);
  if (end <= here) {
    // Nothing left, by the end lseek gives: so for an empty file, not for a
    // file whose length the kernel does not know, which one read tells.
    unsigned char byte;
    ssize_t n = retry_interrupted([&] { return read(fd, &byte, 1); });
    if (n < 0) fail(errno, f.file, at.probe);
    if (n > 0) return std::nullopt;
    f.place = static_cast<std::uint64_t>(end);
    f.ended = true;
    return 0;
  }
  const auto rest = static_cast<std::uint64_t>(end - here);
  const std::uint64_t passed = rest > count ? rest - count : 0;
  const off_t place = here + static_cast<off_t>(passed);
  if (lseek(fd, place, SEEK_SET) < 0) fail(errno, f.file, at.seek);
  f.place = static_cast<std::uint64_t>(place);
  return passed;
}

std::optional<std::uint64_t> bytes_to_read(RecordInput &f,
                                           FailurePosition where) {
  if (f.ended) return 0;
  std::optional<std::uint64_t> bytes;
  if (f.size) {
    if (!f.place) {
      off_t here = lseek(f.file.fd, 0, SEEK_CUR);
      if (here < 0) fail(errno, f.file, where);
      f.place = static_cast<std::uint64_t>(here);
    }
    bytes = *f.size > *f.place ? *f.size - *f.place : 0;
  }
  if (f.left != UINT64_MAX) bytes = bytes ? std::min(*bytes, f.left) : f.left;
  return bytes;
}

std::uint64_t read_to_end(RecordInput &f, unsigned char *at, std::size_t want,
                          FailurePosition where) {
  std::uint64_t total = 0;
  while (std::size_t got = read_bytes(f, at, want, false, where))
    total += got;
  return total;
}
