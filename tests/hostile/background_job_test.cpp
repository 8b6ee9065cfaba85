// A job in the background of a terminal, sent SIGTERM, SIGINT or SIGHUP as
// `kill %1` sends it (to the job's process group, and SIGCONT after it to a
// stopped job): it dies by that signal within a second. Nothing the end
// does may stop it: no discarding of typed keys (tcflush brings SIGTTOU to
// a background group), no line end on a terminal with `tostop`.
#include "endless_input.h"
#include "test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

namespace {

// As a shell with job control starts one: a session on a new
// pseudo-terminal whose leader, in the terminal's foreground group, starts
// the program in a process group of its own and waits for it, so that the
// program's group is not orphaned (the kernel would never stop it then).
// The leader exits with the program's status, 128 and the signal's number
// where one killed it.
struct Job {
  pid_t shell = -1;
  pid_t program = -1;
  int terminal = -1; // the master side
  int slave = -1;    // the test's own handle on the terminal, for its modes
  int errors = -1;   // the program's standard error
};

Job start_background_job(const std::string &exe,
                         const std::vector<std::string> &args,
                         const std::string &cwd, bool tostop,
                         const std::function<void()> &in_program) {
  Job job;
  if (openpty(&job.terminal, &job.slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  termios mode{};
  tcgetattr(job.slave, &mode);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (tostop) mode.c_lflag |= TOSTOP;
  tcsetattr(job.slave, TCSANOW, &mode);
  int errors[2], report[2];
  if (pipe(errors) != 0 || pipe2(report, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> command = command_for(exe);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  job.shell = fork();
  if (job.shell == 0) {
    close(job.terminal);
    close(errors[0]);
    close(report[0]);
    if (login_tty(job.slave) != 0) _exit(126);
    pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      dup2(errors[1], STDERR_FILENO);
      close(errors[1]);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      clear_locale_variables();
      in_program();
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(errors[1]);
    setpgid(program, program); // as shells do, so that no race is left
    if (write(report[1], &program, sizeof program) != sizeof program)
      _exit(126);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
  }
  close(errors[1]);
  close(report[1]);
  job.errors = errors[0];
  if (read(report[0], &job.program, sizeof job.program) != sizeof job.program)
    throw std::runtime_error("no job started");
  close(report[0]);
  return job;
}

char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  std::size_t paren = stat.rfind(')');
  return paren == std::string::npos ? '?' : stat[paren + 2];
}

struct Moment {
  const char *name;
  bool tostop;
  const char *term; // TERM for the program
  // Arguments and the program's own set-up, by program.
  std::function<std::vector<std::string>(const std::string &exe, int feed)>
      args;
  bool stdout_to_null;
  // True once the job is where the signal is to come.
  std::function<bool(pid_t)> ready;
};

std::vector<Moment> moments() {
  auto waiting = [](const std::string &, int) {
    return std::vector<std::string>{"fifo", "out"};
  };
  auto stopped = [](pid_t pid) { return process_state(pid) == 'T'; };
  return {
      // Converting, as `packhex huge.hex out.bin > /dev/null &`: endless
      // input, the keys' terminal standard input.
      {"converting", false, "xterm",
       [](const std::string &exe, int) {
         return exe == HEXPAIR_DUMPHEX
                    ? std::vector<std::string>{"/dev/zero", "/dev/null"}
                    : std::vector<std::string>{"/dev/fd/3", "/dev/null"};
       },
       true, [](pid_t pid) { return bytes_read(pid) > 1 << 20; }},
      // Waiting for a FIFO's writer, the screen on the terminal.
      {"waiting for input", false, "xterm", waiting, false,
       [](pid_t pid) { return sleeps_in(pid, "wait_for_partner"); }},
      // With tostop, stopped at the first screen write: the clearing of
      // the screen, or (TERM=dumb) the banner's first item, which leaves
      // the line open.
      {"stopped by tostop, clearing the screen", true, "xterm", waiting, false,
       stopped},
      {"stopped by tostop, in the banner", true, "dumb", waiting, false,
       stopped},
  };
}

TEST(BackgroundJob, DiesByItsSignalWithinASecond) {
  for (const Moment &m : moments())
    for (const char *exe : {HEXPAIR_PACKHEX, HEXPAIR_DUMPHEX})
      for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(std::string(exe) + ", " + m.name + ", " + strsignal(sig));
        TempDir dir;
        ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
        Feed feed = endless_listing();
        const std::string term = m.term;
        const bool to_null = m.stdout_to_null;
        Job job = start_background_job(exe, m.args(exe, feed.fd), dir.path(),
                                       m.tostop, [&feed, term, to_null] {
                                         // The listing as descriptor 3, open
                                         // across the exec.
                                         if (feed.fd == 3) fcntl(3, F_SETFD, 0);
                                         dup2(feed.fd, 3);
                                         setenv("TERM", term.c_str(), 1);
                                         if (to_null) {
                                           int null =
                                               open("/dev/null", O_WRONLY);
                                           dup2(null, STDOUT_FILENO);
                                           close(null);
                                         }
                                       });
        close(feed.fd);
        EXPECT_TRUE(eventually([&] { return m.ready(job.program); }))
            << "state " << process_state(job.program);
        const auto sent = std::chrono::steady_clock::now();
        killpg(job.program, sig);
        if (m.tostop) killpg(job.program, SIGCONT);
        EXPECT_EQ(wait_at_most(job.shell, 1), 128 + sig)
            << "state " << process_state(job.program);
        EXPECT_LT(std::chrono::steady_clock::now() - sent,
                  std::chrono::seconds(1));
        killpg(job.program, SIGKILL); // a job that failed to die
        EXPECT_EQ(read_until(job.errors, "never", 2), "");
        close(job.errors);
        close(job.slave);
        close(job.terminal);
        stop_feed(feed);
        if (testing::Test::HasFailure()) return;
      }
}

} // namespace
