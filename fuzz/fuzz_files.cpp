// Scratch files of the fuzz targets, over plain POSIX calls.
#include "fuzz_files.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

std::string scratch_path(const std::string &name) {
  static const std::string folder = [] {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/hexfuzz.XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder + "/" + name;
}

void put_file(const std::string &path, const std::uint8_t *data,
              std::size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  close(fd);
}

std::string get_file(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::string bytes;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    bytes.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

int null_screen() {
  static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}
