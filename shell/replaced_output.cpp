// The replacement of an existing output: the looks that decide it, the new
// file, and its rename over the output.
#include "replaced_output.h"

#include "break_key.h"
#include "retry.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows
constexpr int kMostNames = 100; // new names tried before EEXIST
constexpr std::string_view kTag = ".hexpair-";
constexpr std::size_t kRandomChars = 6; // the XXXXXX
constexpr std::string_view kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A name that opens a descriptor again (/dev/stdout, /dev/fd/N,
// /proc/PID/fd/N): whoever holds that descriptor would go on with the old
// file once a new one took its name.
bool names_a_descriptor(std::string_view path) {
  return path.starts_with("/dev/fd/") || path.starts_with("/dev/std") ||
         (path.starts_with("/proc/") &&
          path.find("/fd/") != std::string_view::npos);
}

// The folder part of a path: "." for a bare name, "/" for "/x".
std::string folder_of(const std::string &path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string &path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file the name stands for, its symbolic links followed as the kernel
// follows them; none where a link on the way names a descriptor, or the
// file found is no longer the one opened.
std::optional<std::string> own_name(const OpenFile &f, const std::string &name,
                                    const struct stat &opened,
                                    FailurePosition where) {
  std::string path = name;
  for (int link = 0; link <= kMostLinks; ++link) {
    if (names_a_descriptor(path)) return std::nullopt;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) fail(errno, f, where);
    if (!S_ISLNK(st.st_mode)) {
      if (!same_file(st, opened)) return std::nullopt;
      return path;
    }
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) fail(errno, f, where);
    if (static_cast<std::size_t>(n) == sizeof target) return std::nullopt;
    std::string next(target, static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : folder_of(path) + "/" + next;
  }
  return std::nullopt;
}

// True when the output has an extended attribute (an ACL is one), which a
// new file would not have.
bool has_attributes(const OpenFile &f, FailurePosition where) {
  ssize_t size = flistxattr(f.fd, nullptr, 0);
  if (size < 0 && errno != ENOTSUP) fail(errno, f, where);
  return size > 0;
}

// The folder takes the new file and its rename over the output: the same
// file system, and not sticky where the output is another's, whose file
// only its owner may rename over.
bool folder_allows(const OpenFile &f, const std::string &folder,
                   const struct stat &output, FailurePosition where) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) fail(errno, f, where);
  if (st.st_dev != output.st_dev) return false;
  return !(st.st_mode & S_ISVTX) || output.st_uid == geteuid();
}

// Six characters that differ from run to run and from try to try.
std::string random_chars(int attempt) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                    (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                    (static_cast<std::uint64_t>(getpid()) << 20) ^
                    static_cast<std::uint64_t>(attempt);
  // splitmix64's finalizer
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  std::string chars;
  for (std::size_t i = 0; i < kRandomChars; ++i) {
    chars += kNameChars[x % kNameChars.size()];
    x /= kNameChars.size();
  }
  return chars;
}

// ".NAME.hexpair-XXXXXX" beside the output, NAME cut to fit a file name.
std::string new_name(const std::string &target, int attempt) {
  std::string base = base_of(target);
  constexpr std::size_t kRoom = NAME_MAX - 1 - kTag.size() - kRandomChars;
  if (base.size() > kRoom) base.resize(kRoom);
  return folder_of(target) + "/." + base + std::string(kTag) +
         random_chars(attempt);
}

// Makes the new file under a name no file has, and has a death by a signal
// remove it from the moment it exists. Gives its descriptor, or -1 with
// errno where the folder refuses it.
int create_new_file(NewFile &n, int attempt) {
  n.path = new_name(n.target, attempt);
  SignalsHeld held; // no death between the file's making and its naming
  int fd = retry_interrupted([&] {
    return open(n.path.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  });
  if (fd >= 0) remove_at_death(n.path.c_str());
  return fd;
}

// The folder refuses a new file: the output is written in place.
bool refuses_new_files(int err) {
  return err == EACCES || err == EPERM || err == EROFS;
}

// Removes the new file, if one was made; a failure leaves it behind.
void drop(NewFile &n) {
  if (n.path.empty()) return;
  unlink(n.path.c_str());
  remove_at_death(nullptr);
  n.path.clear();
}

} // namespace

NewFile::~NewFile() {
  drop(*this);
}

bool begin_replacement(NewFile &n, OpenFile &f, const std::string &name,
                       const struct stat &st, const ReplacePositions &at) {
  if (st.st_nlink != 1 || has_attributes(f, at.look)) return false;
  std::optional<std::string> target = own_name(f, name, st, at.look);
  if (!target || !folder_allows(f, folder_of(*target), st, at.look))
    return false;
  n.target = *target;
  OpenFile fresh;
  for (int attempt = 0;; ++attempt) {
    fresh.fd = create_new_file(n, attempt);
    if (fresh.fd >= 0) break;
    int err = errno;
    n.path.clear(); // never made: nothing to remove
    if (refuses_new_files(err)) return false;
    if (err != EEXIST || attempt + 1 == kMostNames) fail(err, f, at.create);
  }
  // Root's chown clears the set-user-ID and set-group-ID bits: mode last.
  if (fchown(fresh.fd, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM) fail(errno, f, at.keep);
    drop(n); // an owner or group the process cannot give away
    return false;
  }
  if (fchmod(fresh.fd, st.st_mode & 07777) != 0) fail(errno, f, at.keep);
  close_file(f, at.close);
  f.fd = fresh.fd;
  fresh.fd = -1;
  return true;
}

void replace_by_new_file(NewFile &n, OpenFile &f, const FinishPositions &at) {
  if (retry_interrupted([&] { return fsync(f.fd); }) != 0)
    fail(errno, f, at.sync);
  close_file(f, at.close);
  // A break before the rename keeps the output as it was.
  if (break_pending()) raise_break();
  if (rename(n.path.c_str(), n.target.c_str()) != 0) fail(errno, f, at.rename);
  remove_at_death(nullptr); // the name is the output's now
  n.path.clear();
}

int remove_new_file(NewFile &n) {
  if (n.path.empty()) return 0;
  int err = unlink(n.path.c_str()) == 0 ? 0 : errno;
  remove_at_death(nullptr);
  n.path.clear(); // a file that could not be removed stays, as told
  return err;
}
