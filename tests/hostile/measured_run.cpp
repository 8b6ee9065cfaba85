// The launcher speaks over two pipes: a request is a count and that many
// length-prefixed strings (cwd, exe, arguments); the answer is the exit
// status and the peak RSS in bytes.
#include "measured_run.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Relative names: exec_run creates both files after its chdir, and Launcher::run reads them back
// under the same cwd, so a second run in one folder overwrites them.
const char *const kScreenFile = "launcher-screen";
const char *const kErrorsFile = "launcher-errors";

// Loops because a pipe may hand over fewer bytes than asked. End of file gives false even after
// part of the data has arrived.
bool read_exact(int fd, void *buf, std::size_t n) {
  auto *p = static_cast<char *>(buf);
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void write_exact(int fd, const void *buf, std::size_t n) {
  auto *p = static_cast<const char *>(buf);
  while (n > 0) {
    ssize_t r = write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw std::runtime_error("launcher pipe broken");
    p += r;
    n -= static_cast<std::size_t>(r);
  }
}

// Counts and lengths are raw 32-bit values in the machine's own byte order, which suits two
// processes forked from one program.
bool read_request(int fd, std::vector<std::string> &words) {
  std::uint32_t count = 0;
  if (!read_exact(fd, &count, sizeof count)) return false;
  words.assign(count, {});
  for (std::string &w : words) {
    std::uint32_t n = 0;
    if (!read_exact(fd, &n, sizeof n)) return false;
    w.resize(n);
    if (!read_exact(fd, w.data(), n)) return false;
  }
  return true;
}

// Runs in the forked child, so failures leave through _exit, which skips the exit handlers and
// stdio buffers copied from the parent. The caller sees 126 or 127 as the run's status.
[[noreturn]] void exec_run(const std::vector<std::string> &words) {
  if (chdir(words[0].c_str()) != 0) _exit(126);
  int out = open(kScreenFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(kErrorsFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int in = open("/dev/null", O_RDONLY);
  if (out < 0 || err < 0 || in < 0) _exit(126);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  dup2(in, STDIN_FILENO);
  clear_locale_variables();
  std::vector<char *> argv;
  // words[0] is the folder, so {"/t", "/bin/x", "in"} gives argv {"/bin/x", "in", nullptr}.
  for (std::size_t i = 1; i < words.size(); ++i)
    argv.push_back(const_cast<char *>(words[i].c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

[[noreturn]] void serve(int request_fd, int answer_fd) {
  std::vector<std::string> words;
  while (read_request(request_fd, words)) {
    // Stays -1 and 0 when fork fails, so the caller still gets an answer.
    long answer[2] = {-1, 0};
    pid_t pid = fork();
    if (pid == 0) exec_run(words);
    int st = 0;
    rusage usage{};
    // wait4 reports on this child alone; getrusage with RUSAGE_CHILDREN would give the largest of
    // all runs so far.
    while (pid > 0 && wait4(pid, &st, 0, &usage) < 0 && errno == EINTR) {
    }
    if (pid > 0) {
      answer[0] = WIFSIGNALED(st) ? kKilledBy + WTERMSIG(st) : WEXITSTATUS(st);

      // Linux counts ru_maxrss in KiB: 2048 becomes 2097152 bytes.
      answer[1] = usage.ru_maxrss * 1024L;
    }
    write_exact(answer_fd, answer, sizeof answer);
  }
  _exit(0);
}

} // namespace

Launcher::Launcher() {
  int request[2], answer[2];
  if (pipe2(request, O_CLOEXEC) != 0 || pipe2(answer, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // While the launcher held this writing end itself, its read would never see end of file, and
    // the destructor would wait forever.
    close(request[1]);
    close(answer[0]);
    serve(request[0], answer[1]);
  }
  close(request[0]);
  close(answer[1]);
  request_fd_ = request[1];
  answer_fd_ = answer[0];
}

Launcher::~Launcher() {
  close(request_fd_); // the launcher ends at the end of its requests
  close(answer_fd_);
  int st = 0;
  while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
  }
}

MeasuredRun Launcher::run(const std::string &exe,
                          const std::vector<std::string> &args,
                          const std::string &cwd) {
  std::vector<std::string> words{cwd, exe};
  words.insert(words.end(), args.begin(), args.end());
  std::string request;
  auto put = [&](std::uint32_t n) {
    request.append(reinterpret_cast<const char *>(&n), sizeof n);
  };
  // The count includes cwd and exe: two arguments make it 4.
  put(static_cast<std::uint32_t>(words.size()));
  for (const std::string &w : words) {
    put(static_cast<std::uint32_t>(w.size()));
    request += w;
  }
  write_exact(request_fd_, request.data(), request.size());
  long answer[2];
  // Blocks until the program has ended, so the files read below are complete.
  if (!read_exact(answer_fd_, answer, sizeof answer))
    throw std::runtime_error("launcher gone");
  MeasuredRun run;
  run.result.status = static_cast<int>(answer[0]);
  run.peak_rss_bytes = answer[1];
  run.result.screen = read_file(cwd + "/" + kScreenFile);
  run.result.errors = read_file(cwd + "/" + kErrorsFile);
  return run;
}
