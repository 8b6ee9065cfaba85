// LD_PRELOAD library for the fault tests: logs every file call a program
// makes and makes the Nth call of one kind fail with a chosen errno, or
// sends a signal right after it.
//
//   HEXPAIR_FAULT_LOG    file that gets one line per call: kind, descriptor,
//                        bytes moved or descriptor opened, "ok" or "fail"
//   HEXPAIR_FAULT_KIND   open, read, pread, write (writev too), fstat, stat,
//                        close, fcntl, ftruncate, lseek, listxattr,
//                        readlink, fchown, fchmod, fsync, rename, unlink
//   HEXPAIR_FAULT_NTH    which call of that kind fails (1-based)
//   HEXPAIR_FAULT_ERRNO  the errno it fails with
//   HEXPAIR_FAULT_SIGNAL instead: the call is made, and the process sends
//                        itself this signal as it returns
//
// Calls on descriptors 0, 1 and 2 are neither logged nor failed: screen
// output never fails. Nor are those on gcov's count files (*.gcda), which
// the coverage build's runtime opens and locks as the process ends: they
// are not the program's. The log goes out through raw system calls so
// that it never passes through the functions it watches.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

struct Plan {
  bool ready = false;
  int log_fd = -1;
  const char *kind = nullptr;
  long nth = 0;
  int err = 0;
  int signal = 0;
  long seen[17] = {};          // calls of each kind so far
  bool counts_file[1024] = {}; // descriptors gcov opened for its counts
};

// The one global: the preload's own state, set up at the first call.
Plan plan;

const char *const kKinds[17] = {
    "open",   "read",   "pread",     "write",  "fstat",     "stat",
    "close",  "fcntl",  "ftruncate", "lseek",  "listxattr", "readlink",
    "fchown", "fchmod", "fsync",     "rename", "unlink"};
enum Kind {
  k_open,
  k_read,
  k_pread,
  k_write,
  k_fstat,
  k_stat,
  k_close,
  k_fcntl,
  k_ftruncate,
  k_lseek,
  k_listxattr,
  k_readlink,
  k_fchown,
  k_fchmod,
  k_fsync,
  k_rename,
  k_unlink
};

void set_up() {
  if (plan.ready) return;
  plan.ready = true;
  if (const char *log = std::getenv("HEXPAIR_FAULT_LOG"))
    plan.log_fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, log,
                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  plan.kind = std::getenv("HEXPAIR_FAULT_KIND");
  if (const char *n = std::getenv("HEXPAIR_FAULT_NTH")) plan.nth = std::atol(n);
  if (const char *e = std::getenv("HEXPAIR_FAULT_ERRNO"))
    plan.err = std::atoi(e);
  if (const char *s = std::getenv("HEXPAIR_FAULT_SIGNAL"))
    plan.signal = std::atoi(s);
}

bool counts_file(int fd) {
  return fd >= 0 && fd < 1024 && plan.counts_file[fd];
}

bool watched(int fd) {
  return fd > 2 && !counts_file(fd);
}

bool names_counts_file(const char *path) {
  std::size_t n = std::strlen(path);
  return n >= 5 && std::strcmp(path + n - 5, ".gcda") == 0;
}

// Counts the call; true when this is the chosen one.
bool chosen_now(Kind kind) {
  set_up();
  long n = ++plan.seen[kind];
  return plan.kind && std::strcmp(plan.kind, kKinds[kind]) == 0 &&
         n == plan.nth;
}

void log_call(Kind kind, int fd, const char *path, long result, bool failed) {
  if (plan.log_fd < 0) return;
  char line[8192];
  int n = std::snprintf(line, sizeof line, "%s %d %ld %s %s\n", kKinds[kind],
                        fd, result, failed ? "fail" : "ok", path ? path : "-");
  if (n > 0) syscall(SYS_write, plan.log_fd, line, static_cast<size_t>(n));
}

template <typename F> F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Runs the real call unless this one is to fail; logs either way. The
// chosen call, when a signal is asked for, is made and then signalled.
template <typename Call>
long watch(Kind kind, int fd, const char *path, Call call) {
  if (!path && !watched(fd)) return call();
  bool chosen = chosen_now(kind);
  if (chosen && plan.signal == 0) {
    if (kind == k_close) call(); // Linux frees the descriptor even then
    log_call(kind, fd, path, -1, true);
    errno = plan.err;
    return -1;
  }
  long r = call();
  int saved = errno;
  log_call(kind, fd, path, r, false);
  if (chosen) kill(getpid(), plan.signal);
  errno = saved;
  return r;
}

// An open: passed on unwatched for gcov's count files, whose descriptor is
// then passed over too, until another open gets the same one.
template <typename Call> long watch_open(const char *path, Call call) {
  const bool counts = names_counts_file(path);
  long fd = counts ? call() : watch(k_open, -1, path, call);
  if (fd >= 0 && fd < 1024) plan.counts_file[fd] = counts;
  return fd;
}

using OpenFn = int (*)(const char *, int, ...);
using OpenatFn = int (*)(int, const char *, int, ...);

mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE))
             ? static_cast<mode_t>(va_arg(args, int))
             : 0;
}

} // namespace

extern "C" {

#define HEXPAIR_OPEN(NAME)                                                     \
  int NAME(const char *path, int flags, ...) {                                 \
    va_list args;                                                              \
    va_start(args, flags);                                                     \
    mode_t mode = mode_of(flags, args);                                        \
    va_end(args);                                                              \
    static OpenFn fn = real<OpenFn>(#NAME);                                    \
    return static_cast<int>(                                                   \
        watch_open(path, [&] { return fn(path, flags, mode); }));              \
  }
HEXPAIR_OPEN(open)
HEXPAIR_OPEN(open64)

// What a fortified build calls for an open whose flags the compiler cannot
// see to need no mode.
#define HEXPAIR_OPEN_CHECKED(NAME)                                             \
  int NAME(const char *path, int flags) {                                      \
    static auto fn = real<int (*)(const char *, int)>(#NAME);                  \
    return static_cast<int>(                                                   \
        watch_open(path, [&] { return fn(path, flags); }));                    \
  }
HEXPAIR_OPEN_CHECKED(__open_2)
HEXPAIR_OPEN_CHECKED(__open64_2)

#define HEXPAIR_OPENAT(NAME)                                                   \
  int NAME(int dir, const char *path, int flags, ...) {                        \
    va_list args;                                                              \
    va_start(args, flags);                                                     \
    mode_t mode = mode_of(flags, args);                                        \
    va_end(args);                                                              \
    static OpenatFn fn = real<OpenatFn>(#NAME);                                \
    return static_cast<int>(                                                   \
        watch_open(path, [&] { return fn(dir, path, flags, mode); }));         \
  }
HEXPAIR_OPENAT(openat)
HEXPAIR_OPENAT(openat64)

ssize_t read(int fd, void *buf, size_t count) {
  static auto fn = real<ssize_t (*)(int, void *, size_t)>("read");
  return watch(k_read, fd, nullptr, [&] { return fn(fd, buf, count); });
}

#define HEXPAIR_PREAD(NAME)                                                    \
  ssize_t NAME(int fd, void *buf, size_t count, off_t offset) {                \
    static auto fn = real<ssize_t (*)(int, void *, size_t, off_t)>(#NAME);     \
    return watch(k_pread, fd, nullptr,                                         \
                 [&] { return fn(fd, buf, count, offset); });                  \
  }
HEXPAIR_PREAD(pread)
HEXPAIR_PREAD(pread64)

ssize_t write(int fd, const void *buf, size_t count) {
  static auto fn = real<ssize_t (*)(int, const void *, size_t)>("write");
  return watch(k_write, fd, nullptr, [&] { return fn(fd, buf, count); });
}

// The programs write through writev: logged and failed as writes.
ssize_t writev(int fd, const struct iovec *pieces, int count) {
  static auto fn = real<ssize_t (*)(int, const struct iovec *, int)>("writev");
  return watch(k_write, fd, nullptr, [&] { return fn(fd, pieces, count); });
}

#define HEXPAIR_FSTAT(NAME, STAT)                                              \
  int NAME(int fd, struct STAT *st) {                                          \
    static auto fn = real<int (*)(int, struct STAT *)>(#NAME);                 \
    return static_cast<int>(                                                   \
        watch(k_fstat, fd, nullptr, [&] { return fn(fd, st); }));              \
  }
HEXPAIR_FSTAT(fstat, stat)
HEXPAIR_FSTAT(fstat64, stat64)

#define HEXPAIR_STAT(NAME, STAT)                                               \
  int NAME(const char *path, struct STAT *st) {                                \
    static auto fn = real<int (*)(const char *, struct STAT *)>(#NAME);        \
    return static_cast<int>(                                                   \
        watch(k_stat, -1, path, [&] { return fn(path, st); }));                \
  }
HEXPAIR_STAT(stat, stat)
HEXPAIR_STAT(stat64, stat64)
HEXPAIR_STAT(lstat, stat)
HEXPAIR_STAT(lstat64, stat64)

#define HEXPAIR_FSTATAT(NAME, STAT)                                            \
  int NAME(int dir, const char *path, struct STAT *st, int flags) {            \
    static auto fn =                                                           \
        real<int (*)(int, const char *, struct STAT *, int)>(#NAME);           \
    return static_cast<int>(                                                   \
        watch(k_stat, -1, path, [&] { return fn(dir, path, st, flags); }));    \
  }
HEXPAIR_FSTATAT(fstatat, stat)
HEXPAIR_FSTATAT(fstatat64, stat64)

int close(int fd) {
  static auto fn = real<int (*)(int)>("close");
  return static_cast<int>(watch(k_close, fd, nullptr, [&] { return fn(fd); }));
}

#define HEXPAIR_FCNTL(NAME)                                                    \
  int NAME(int fd, int cmd, ...) {                                             \
    va_list args;                                                              \
    va_start(args, cmd);                                                       \
    void *arg = va_arg(args, void *);                                          \
    va_end(args);                                                              \
    static auto fn = real<int (*)(int, int, ...)>(#NAME);                      \
    return static_cast<int>(                                                   \
        watch(k_fcntl, fd, nullptr, [&] { return fn(fd, cmd, arg); }));        \
  }
HEXPAIR_FCNTL(fcntl)
HEXPAIR_FCNTL(fcntl64)

#define HEXPAIR_FTRUNCATE(NAME)                                                \
  int NAME(int fd, off_t length) {                                             \
    static auto fn = real<int (*)(int, off_t)>(#NAME);                         \
    return static_cast<int>(                                                   \
        watch(k_ftruncate, fd, nullptr, [&] { return fn(fd, length); }));      \
  }
HEXPAIR_FTRUNCATE(ftruncate)
HEXPAIR_FTRUNCATE(ftruncate64)

// The result logged is the new place, or -1.
#define HEXPAIR_LSEEK(NAME)                                                    \
  off_t NAME(int fd, off_t offset, int whence) {                               \
    static auto fn = real<off_t (*)(int, off_t, int)>(#NAME);                  \
    return static_cast<off_t>(                                                 \
        watch(k_lseek, fd, nullptr, [&] { return fn(fd, offset, whence); }));  \
  }
HEXPAIR_LSEEK(lseek)
HEXPAIR_LSEEK(lseek64)

// The calls that replace an existing output: its attributes and links
// looked at, the new file given its owner and mode, written to disk,
// renamed over the output or removed.
ssize_t flistxattr(int fd, char *list, size_t size) {
  static auto fn = real<ssize_t (*)(int, char *, size_t)>("flistxattr");
  return watch(k_listxattr, fd, nullptr, [&] { return fn(fd, list, size); });
}

ssize_t readlink(const char *path, char *buf, size_t size) {
  static auto fn = real<ssize_t (*)(const char *, char *, size_t)>("readlink");
  return watch(k_readlink, -1, path, [&] { return fn(path, buf, size); });
}

int fchown(int fd, uid_t owner, gid_t group) {
  static auto fn = real<int (*)(int, uid_t, gid_t)>("fchown");
  return static_cast<int>(
      watch(k_fchown, fd, nullptr, [&] { return fn(fd, owner, group); }));
}

int fchmod(int fd, mode_t mode) {
  static auto fn = real<int (*)(int, mode_t)>("fchmod");
  return static_cast<int>(
      watch(k_fchmod, fd, nullptr, [&] { return fn(fd, mode); }));
}

int fsync(int fd) {
  static auto fn = real<int (*)(int)>("fsync");
  return static_cast<int>(watch(k_fsync, fd, nullptr, [&] { return fn(fd); }));
}

// Logged with the old name.
int rename(const char *from, const char *to) {
  static auto fn = real<int (*)(const char *, const char *)>("rename");
  return static_cast<int>(
      watch(k_rename, -1, from, [&] { return fn(from, to); }));
}

int unlink(const char *path) {
  static auto fn = real<int (*)(const char *)>("unlink");
  return static_cast<int>(watch(k_unlink, -1, path, [&] { return fn(path); }));
}

} // extern "C"
