// Test helpers over plain POSIX calls.
#include "test_support.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TempDir::TempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/hexpair.XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
  chmod(path_.c_str(), 0777); // so a child running as nobody can work here
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string &name) const {
  return path_ + "/" + name;
}

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string &path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char &c : s)
    c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string reference_dump(const std::string &bytes,
                           const std::vector<std::string> &ends) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  std::string padded = padded_to_16(bytes);
  for (std::size_t i = 0; i < padded.size(); ++i) {
    auto b = static_cast<unsigned char>(padded[i]);
    out += digits[b >> 4];
    out += digits[b & 0xF];
    out += ' ';
    if (i % 16 == 15) out += ends[(i / 16) % ends.size()];
  }
  return out;
}

std::string padded_to_16(const std::string &bytes) {
  std::string padded = bytes;
  padded.resize((bytes.size() + 15) / 16 * 16, '\0');
  return padded;
}

std::string error_report_text(int code, int position) {
  return "\nError " + std::to_string(code) +
         "  at pgm-ctr: " + std::to_string(position) + " ";
}

std::string invalid_input_message(long long line) {
  return "Неверный ввод в строке - " + std::to_string(line) + " \n";
}

RunOptions in_folder(const std::string &cwd) {
  RunOptions options;
  options.cwd = cwd;
  return options;
}

RunOptions as_nobody(bool drop) {
  RunOptions options;
  options.as_nobody = drop;
  return options;
}

RunOptions with_hook(std::function<void()> in_child) {
  RunOptions options;
  options.in_child = std::move(in_child);
  return options;
}

bool nobody_ids(uid_t &uid, gid_t &gid) {
  const passwd *pw = getpwnam("nobody");
  if (!pw) return false;
  uid = pw->pw_uid;
  gid = pw->pw_gid;
  return true;
}

Child start_executable(const std::string &exe,
                       const std::vector<std::string> &args,
                       const RunOptions &options) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  uid_t uid = 0;
  gid_t gid = 0;
  if (options.as_nobody && !nobody_ids(uid, gid))
    throw std::runtime_error("no user nobody");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::string in =
        options.stdin_path.empty() ? "/dev/null" : options.stdin_path;
    int fd = open(in.c_str(), O_RDONLY);
    if (fd >= 0) {
      dup2(fd, STDIN_FILENO);
      close(fd);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // Opened while still root: nobody may lack search rights on the folders
    // above the build, but may run the file itself.
    int exe_fd = open(exe.c_str(), O_RDONLY | O_CLOEXEC);
    if (options.as_nobody && getuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(126);
    if (options.in_child) options.in_child();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(exe.c_str()));
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    fexecve(exe_fd, argv.data(), environ);
    _exit(127);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

int wait_for(pid_t pid) {
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
  }
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return WEXITSTATUS(st);
}

RunResult run_executable(const std::string &exe,
                         const std::vector<std::string> &args,
                         const RunOptions &options) {
  Child child = start_executable(exe, args, options);
  RunResult result;
  char buf[4096];
  ssize_t n;
  while ((n = read(child.stdout_fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.screen.append(buf, static_cast<std::size_t>(n));
  }
  close(child.stdout_fd);
  result.status = wait_for(child.pid);
  return result;
}
