// Scratch files of the fuzz targets, over bare POSIX calls.
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// An array of its own, so that the exit handler still finds the name after
// the static strings are gone.
char scratch_folder[4096];

// Removes the scratch files and their folder when the fuzzer exits.
void remove_scratch() {
  if (DIR *dir = opendir(scratch_folder)) {
    while (dirent *e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        unlinkat(dirfd(dir), e->d_name, 0);
    closedir(dir);
  }
  rmdir(scratch_folder);
}

} // namespace

std::string scratch_path(const std::string &name) {
  if (scratch_folder[0] == '\0') {
    const char *base = std::getenv("TMPDIR");
    std::snprintf(scratch_folder, sizeof scratch_folder, "%s/hexfuzz.XXXXXX",
                  base ? base : "/tmp");
    if (!mkdtemp(scratch_folder)) std::abort();
    std::atexit(remove_scratch);
  }
  return std::string(scratch_folder) + "/" + name;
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
