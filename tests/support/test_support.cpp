// Test helpers over bare POSIX calls.
#include "test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utmp.h>

// Runs programs as separate processes for tests and collects their output and their end. A start
// function forks; the child goes through exec_child, while the parent keeps the read ends of the
// pipes or the master side of a terminal. The caller drains those descriptors and reaps the child,
// whose end becomes an exit code or kKilledBy plus the signal number. Paths registered through
// program_under_test go into one shared set, which command_for consults to put the emulator's
// words in front. Other helpers watch /proc or a descriptor against a deadline, or build files and
// expected dumps.
TempDir::TempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/hexpair.XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
  chmod(path_.c_str(), 0777); // so a child running as nobody can work here
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload does not throw on a file system error; an exception leaving a
  // destructor would end the whole test program.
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
  // For an empty file this sets the fail bit of s, which is not checked, so the result is "" and
  // not an exception.
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string &path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link whose target is missing still counts as
  // existing.
  return lstat(path.c_str(), &st) == 0;
}

std::set<std::string> names_in(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  // The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform
  // and a failing case can be repeated.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char &c : s)
    c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Works on whole lines of 16 bytes, each 48 characters plus an ending; 17 bytes are padded to 32
// and give two lines. The endings are used in turn, starting over when they run out, so ends must
// not be empty.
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
  // Rounds up to a multiple of 16: 17 gives 32 / 16 * 16 = 32, while 16 gives 31 / 16 * 16 = 16
  // and 0 stays 0.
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

// Collects copies of the names first and unsets them afterwards, because unsetenv changes the
// environ array that the loop walks.
void clear_locale_variables() {
  std::vector<std::string> names = {"LANGUAGE", "LANG"};
  for (char **entry = environ; *entry; ++entry) {
    std::string_view variable = *entry;
    if (variable.starts_with("LC_"))
      names.emplace_back(variable.substr(0, variable.find('=')));
  }
  for (const std::string &name : names)
    unsetenv(name.c_str());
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

namespace {

// A static inside the function is built on first use, so a path can be registered even while
// another source file's globals are being initialised.
std::set<std::string> &programs_under_test() {
  static std::set<std::string> programs;
  return programs;
}

// Splits the variable at white space, with no quoting: "emu -x" gives two words. Unset or blank
// gives none, which means that programs run directly.
std::vector<std::string> emulator_words() {
  std::vector<std::string> words;
  const char *emulator = std::getenv("HEXPAIR_EMULATOR");
  std::istringstream in(emulator ? emulator : "");
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

} // namespace

std::string program_under_test(const char *variable, const std::string &built) {
  const char *named = std::getenv(variable);
  std::string path = named && *named ? named : built;
  programs_under_test().insert(path);
  return path;
}

bool programs_emulated() {
  return !emulator_words().empty();
}

// The path must be spelled exactly as program_under_test returned it, or the emulator is left out.
// The program is the last word, which exec_child relies on when it replaces it.
std::vector<std::string> command_for(const std::string &exe) {
  std::vector<std::string> command;
  if (programs_under_test().contains(exe)) command = emulator_words();
  command.push_back(exe);
  return command;
}

namespace {

// The child's side of a start: folder, privileges, hook, then exec. The
// executable is opened while still root: nobody may lack search rights on
// the folders above the build, but may run the file itself.
[[noreturn]] void exec_child(const std::string &exe,
                             const std::vector<std::string> &args,
                             const RunOptions &options, uid_t uid, gid_t gid) {
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  int exe_fd = open(exe.c_str(), O_RDONLY | O_CLOEXEC);
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  // When the tests do not run as root, the step is skipped and the child keeps its user.
  if (options.as_nobody && getuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
    _exit(126);
  clear_locale_variables();
  for (const auto &[name, value] : options.locale)
    setenv(name.c_str(), value.c_str(), 1);
  // By now the streams are redirected and the privileges dropped, so a hook can work on the
  // program's own standard output, such as setting the size of its pipe.
  if (options.in_child) options.in_child();
  std::vector<std::string> command = command_for(exe);
  bool emulated = command.size() > 1;
  if (emulated && options.as_nobody && exe_fd >= 0) {
    // The emulator opens the program by then as nobody: it is handed the
    // file opened while still root.
    fcntl(exe_fd, F_SETFD, 0);
    command.back() = "/proc/self/fd/" + std::to_string(exe_fd);
  }
  command.insert(command.end(), args.begin(), args.end());
  // argv points into the strings of command, so command must not change from here on.
  std::vector<char *> argv;
  for (std::string &word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  if (emulated)
    execvp(argv[0], argv.data());
  else
    fexecve(exe_fd, argv.data(), environ);
  // Reached only when the exec failed. _exit skips the exit handlers and stream buffers copied
  // from the test process; 127 tells this apart from 126, a failed setup.
  _exit(127);
}

// Forks; the ids of nobody are looked up first, for exec_child.
pid_t fork_child(const RunOptions &options, uid_t &uid, gid_t &gid) {
  uid = 0;
  gid = 0;
  if (options.as_nobody && !nobody_ids(uid, gid))
    throw std::runtime_error("no user nobody");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

void redirect_stdin(const RunOptions &options) {
  // With no path given, a read of standard input meets its end at once instead of taking from the
  // tests' own input.
  std::string in =
      options.stdin_path.empty() ? "/dev/null" : options.stdin_path;
  int fd = open(in.c_str(), O_RDONLY);
  if (fd >= 0) {
    dup2(fd, STDIN_FILENO);
    close(fd);
  }
}

// Reads both descriptors to their ends, whichever has data first; false
// when the time (-1: none) ran out first.
bool read_both(int first, std::string &into_first, int second,
               std::string &into_second, int seconds = -1) {
  pollfd fds[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
  std::string *into[2] = {&into_first, &into_second};
  int open_count = second >= 0 ? 2 : 1;
  // poll skips negative descriptors, so a missing second stream, or one closed further down, stays
  // in the array without being reported.
  if (second < 0) fds[1].fd = -1;
  char buf[4096];
  while (open_count > 0) {
    // The limit holds for each wait, not for the whole run: it starts again whenever data arrives.
    int ready = poll(fds, 2, seconds < 0 ? -1 : seconds * 1000);
    if (ready == 0) return false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }

    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) { // end, or EIO once the terminal has no writer
        fds[i].fd = -1;
        --open_count;
        continue;
      }
      into[i]->append(buf, static_cast<std::size_t>(n));
    }
  }
  return true;
}

} // namespace

Child start_executable(const std::string &exe,
                       const std::vector<std::string> &args,
                       const RunOptions &options) {
  int out[2], err[2] = {-1, -1};
  if (pipe(out) != 0 || (!options.errors_to_screen && pipe(err) != 0))
    throw std::runtime_error("pipe failed");
  uid_t uid;
  gid_t gid;
  pid_t pid = fork_child(options, uid, gid);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(options.errors_to_screen ? out[1] : err[1], STDERR_FILENO);
    // The copies made by dup2 are enough. A read end left open here would keep the program from
    // getting SIGPIPE when the test closes its own.
    for (int fd : {out[0], out[1], err[0], err[1]})
      if (fd >= 0) close(fd);
    redirect_stdin(options);
    exec_child(exe, args, options, uid, gid);
  }
  // The parent must drop its write ends, or its reads would never see the end of the stream after
  // the child has gone.
  close(out[1]);
  if (err[1] >= 0) close(err[1]);
  return {pid, out[0], err[0]};
}

TerminalChild start_on_terminal(const std::string &exe,
                                const std::vector<std::string> &args,
                                const RunOptions &options) {
  int master = -1, slave = -1, err[2] = {-1, -1};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  termios mode{};
  tcgetattr(slave, &mode);
  // Without OPOST a newline reaches the master as written, not as CR LF, and without ECHO typed
  // keys do not mix with the program's output. Signal keys are left alone, so a typed Ctrl+C still
  // interrupts.
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(slave, TCSANOW, &mode);
  if (!options.errors_to_screen && pipe(err) != 0)
    throw std::runtime_error("pipe failed");
  uid_t uid;
  gid_t gid;
  pid_t pid = fork_child(options, uid, gid);
  if (pid == 0) {
    close(master);
    // Starts a new session with the slave as its controlling terminal and as all three standard
    // streams; standard error can therefore go to its pipe only after this.
    if (login_tty(slave) != 0) _exit(126);
    if (err[1] >= 0) dup2(err[1], STDERR_FILENO);
    for (int fd : {err[0], err[1]})
      if (fd >= 0) close(fd);
    exec_child(exe, args, options, uid, gid);
  }
  close(slave);
  if (err[1] >= 0) close(err[1]);
  return {pid, master, err[0]};
}

RunResult finish_on_terminal(TerminalChild child, int seconds) {
  RunResult result;
  // login_tty made the child the leader of its own process group, so the negative id also reaches
  // processes it has started.
  if (!read_both(child.terminal, result.screen, child.stderr_fd, result.errors,
                 seconds))
    kill(-child.pid, SIGKILL); // a session of its own: all of it

  close(child.terminal);
  if (child.stderr_fd >= 0) close(child.stderr_fd);
  result.status = wait_for(child.pid);
  return result;
}

RunResult run_on_terminal(const std::string &exe,
                          const std::vector<std::string> &args,
                          const RunOptions &options) {
  return finish_on_terminal(start_on_terminal(exe, args, options));
}

int wait_for(pid_t pid) {
  int st = 0;
  // Tries again when a signal interrupts the wait.
  while (waitpid(pid, &st, 0) < 0) {
  }
  if (WIFSIGNALED(st)) return kKilledBy + WTERMSIG(st);

  return WEXITSTATUS(st);
}

// A child that outlasts the limit is killed and reported as kKilledBy + SIGKILL, so a hang shows
// up as a wrong status. The child is reaped either way, and its pid must not be used afterwards.
int wait_at_most(pid_t pid, int seconds) {
  int st = 0;
  bool ended =
      eventually([&] { return waitpid(pid, &st, WNOHANG) == pid; }, seconds);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  if (WIFSIGNALED(st)) return kKilledBy + WTERMSIG(st);
  return WEXITSTATUS(st);
}

namespace {

std::string proc_line(pid_t pid, const char *name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::string text;
  std::getline(in, text);
  return text;
}

} // namespace

bool sleeps_in(pid_t pid, const std::string &function) {
  std::string stat = proc_line(pid, "stat");
  // The state letter follows the program name, which stands in parentheses and may hold some
  // itself: in "7 (a) b) S 1" only the last one ends the name. A process that is gone gives an
  // empty line and so false.
  std::size_t paren = stat.rfind(')');
  if (paren == std::string::npos || stat.compare(paren + 2, 1, "S") != 0)
    return false;
  std::string wchan = proc_line(pid, "wchan");
  // The suffix match also accepts longer kernel names, such as anon_pipe_write for pipe_write. A
  // "0" means the kernel does not tell the function, and then any such sleep counts.
  return wchan.ends_with(function) || wchan == "0";
}

bool signal_pending(pid_t pid, int signal) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  unsigned long long pending = 0;
  // Joins the signals pending for the thread and those for the whole process, where kill puts
  // them. Signal n is bit n - 1, so SIGINT (2) shows as mask 2.
  while (std::getline(in, line))
    if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
      pending |= std::stoull(line.substr(7), nullptr, 16);
  return (pending >> (signal - 1)) & 1;
}

Drained signal_and_drain(pid_t pid, int signal, int reader) {
  kill(pid, signal);
  // Reading starts only once the signal has been delivered and the process is back in its write;
  // drained earlier, the write could finish before the signal came. The reader is closed here, so
  // the caller must not use it again.
  bool taken = eventually([&] {
    return !signal_pending(pid, signal) && sleeps_in(pid, "pipe_write");
  });
  std::string output = read_until(reader, "never");
  close(reader);
  return {taken, output};
}

bool eventually(const std::function<bool()> &ready, int seconds) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The condition is tested before the clock, so it is tried at least once, and not again after it
  // has held; wait_at_most needs that, since a child can be reaped only once.
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Returns whatever has come by the ending, the end of the stream or the deadline, so the caller
// has to check the text. The ending is compared after each read and must be the last thing
// received; an ending that does not occur, such as "never", drains the stream.
std::string read_until(int fd, const std::string &ending, int seconds) {
  std::string text;
  char buf[256];
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!text.ends_with(ending)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
      break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

std::string after_announcement(const std::string &screen) {
  const std::string mark = "Трансляция\n";
  std::size_t at = screen.find(mark);
  // The placeholder keeps a missing announcement apart from an announcement with nothing after it,
  // which gives "".
  return at == std::string::npos ? "<no announcement>"
                                 : screen.substr(at + mark.size());
}

RunResult run_executable(const std::string &exe,
                         const std::vector<std::string> &args,
                         const RunOptions &options) {
  Child child = start_executable(exe, args, options);
  RunResult result;
  // Both streams are drained together and before the wait: a child blocked on a full pipe would
  // otherwise never end.
  read_both(child.stdout_fd, result.screen, child.stderr_fd, result.errors);
  close(child.stdout_fd);
  if (child.stderr_fd >= 0) close(child.stderr_fd);
  result.status = wait_for(child.pid);
  return result;
}
