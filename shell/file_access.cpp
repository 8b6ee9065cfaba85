// The open policy, the errno table and closing.
#include "file_access.h"

#include "retry.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder part of a path: "." for a bare name, "/" for "/x".
std::string folder_of(const std::string &path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool is_folder(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing name is "path not found" when its folder is missing, or, for a
// symbolic link, the folder of its target: the links are followed as the
// kernel follows them, relative targets from the link's folder, as many as
// it follows.
bool folder_missing(const std::string &name) {
  constexpr int kMostLinks = 40;
  std::string path = name;
  for (int link = 0; link <= kMostLinks; ++link) {
    std::string folder = folder_of(path);
    if (!is_folder(folder)) return true;
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) return false; // no link: the name itself is missing
    std::string next(target, static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : folder + "/" + next;
  }
  return false; // not reached: past 40 links the kernel says ELOOP
}

} // namespace

OpenFile::~OpenFile() {
  close_quietly(*this);
}

void fail(int err, const OpenFile &f, FailurePosition where) {
  raise_error(error_code_for(err), where, f.name, std::strerror(err));
}

void open_named(OpenFile &f, const std::string &name, int flags,
                int standard_fd, FailurePosition where) {
  f.name = name;
  if (name.empty())
    raise_error(ErrorCode::empty_file_name, where, f.name,
                std::strerror(ENOENT));
  if (names_standard_stream(name)) {
    take_standard_stream(f, name, standard_fd, where);
    return;
  }
  int fd = retry_interrupted(
      [&] { return open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666); });
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT && folder_missing(name))
      raise_error(ErrorCode::path_not_found, where, f.name, std::strerror(err));
    fail(err, f, where);
  }
  f.fd = fd;
  // The file closes as the error leaves its owner.
  if (fstat(fd, &f.st) != 0) fail(errno, f, where);
  if (!(flags & O_NONBLOCK) || S_ISREG(f.st.st_mode)) return;
  // F_SETFL sets the status flags alone (O_APPEND, O_NONBLOCK, ...): the
  // others among those of the open are left as they are.
  if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) fail(errno, f, where);
}

void take_standard_stream(OpenFile &f, const std::string &name, int standard_fd,
                          FailurePosition where) {
  f.name = name;
  f.fd = fcntl(standard_fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (f.fd < 0 || fstat(f.fd, &f.st) != 0) fail(errno, f, where);
}

ErrorCode error_code_for(int err) {
  switch (err) {
  case ENOENT:
    return ErrorCode::file_not_found;
  case ENOTDIR:
    return ErrorCode::path_not_found;
  case EACCES:
  case EPERM:
  case EISDIR:
  case ETXTBSY:
    return ErrorCode::access_refused;
  case EMFILE:
  case ENFILE:
    return ErrorCode::too_many_open_files;
  case EROFS:
    return ErrorCode::write_protected;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return ErrorCode::disk_full;
  case EIO:
    return ErrorCode::device_fault;
  case ENXIO:
  case ENODEV:
  case ENOMEDIUM:
    return ErrorCode::drive_not_ready;
  case ENOMEM: // a call short of memory ends as the program short of it does
    return ErrorCode::no_memory;
  default:
    return ErrorCode::other_refusal;
  }
}

void close_file(OpenFile &f, FailurePosition where) {
  if (int err = close_with_errno(f)) fail(err, f, where);
}

int close_with_errno(OpenFile &f) {
  if (f.fd < 0) return 0;
  int fd = f.fd;
  f.fd = -1;
  // close(2) may report a write the file system could not complete.
  return close(fd) != 0 && errno != EINTR ? errno : 0;
}

void close_quietly(OpenFile &f) {
  if (f.fd >= 0) close(f.fd);
  f.fd = -1;
}
