// Helpers shared by the unit and end-to-end tests: a fresh temporary folder,
// whole-file reads and writes, and running an executable as a child.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A new folder under TMPDIR, removed with everything in it at the end.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const;

private:
  std::string path_;
};

void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
// The names in a folder, "." and ".." left out.
std::set<std::string> names_in(const std::string &folder);
std::string random_bytes(std::size_t n, unsigned seed);

// A dump line per 16 bytes, the last filled with zeros, made independently
// of the program: what dumphex must write for these bytes. Line i ends with
// ends[i % ends.size()], so listings with other line ends come from it too.
std::string reference_dump(const std::string &bytes,
                           const std::vector<std::string> &ends = {"\r\n"});
std::string padded_to_16(const std::string &bytes);
// The run-time error report and the invalid-input message, as shown.
std::string error_report_text(int code, int position);
std::string invalid_input_message(long long line);

// A status of a process ended by a signal: kKilledBy + the signal number,
// which no exit status can be.
constexpr int kKilledBy = 256;

struct RunResult {
  std::string screen; // everything written to standard output
  std::string errors; // everything written to standard error
  int status = -1;    // exit status, or kKilledBy + signal number
};

struct RunOptions {
  std::string cwd;        // empty: the current folder
  std::string stdin_path; // empty: /dev/null
  bool as_nobody = false; // drop root, so that permission bits apply
  // Standard error onto standard output, as 2>&1 (or onto the terminal).
  bool errors_to_screen = false;
  // The locale variables of the child (LANG, LC_MESSAGES, LANGUAGE...): none
  // is passed on from the tests' own environment, so that the programs
  // show the screen of the C locale unless a test sets one here.
  std::vector<std::pair<std::string, std::string>> locale;
  // Runs in the child right before exec (for rlimits and the like).
  std::function<void()> in_child;
};

// Unsets LANGUAGE, LANG and every LC_* variable of this process, which the
// programs choose the screen's language by: a child does it before exec.
void clear_locale_variables();

// Options for a run in the given folder, as nobody, or with a hook.
RunOptions in_folder(const std::string &cwd);
RunOptions as_nobody(bool drop = true);
RunOptions with_hook(std::function<void()> in_child);

// The path of a program under test: the one the environment variable names
// (HEXPAIR_DUMPHEX, HEXPAIR_PACKHEX), else the one built with the tests, so
// that these tests can check programs built for another machine. Every
// start of such a program then goes through the command HEXPAIR_EMULATOR
// names (e.g. "qemu-aarch64", or with arguments after blanks), when set.
std::string program_under_test(const char *variable, const std::string &built);
// True when HEXPAIR_EMULATOR is set: the programs under test are emulated.
bool programs_emulated();
// The command line that starts exe: the emulator's words first when exe
// is a program under test, for a child that starts it itself (a shell).
std::vector<std::string> command_for(const std::string &exe);

RunResult run_executable(const std::string &exe,
                         const std::vector<std::string> &args,
                         const RunOptions &options = {});

// Starts a child with standard output and standard error on pipes; the
// caller reads (or closes) them and waits.
struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;
  int stderr_fd = -1; // -1 with errors_to_screen
};
Child start_executable(const std::string &exe,
                       const std::vector<std::string> &args,
                       const RunOptions &options = {});
int wait_for(pid_t pid);
// Waits up to the given time; a child still running then is killed with
// SIGKILL (and gives kKilledBy + SIGKILL), so that a hang fails the test.
int wait_at_most(pid_t pid, int seconds);
// True while the process sleeps in the kernel function whose name ends
// with the given one (e.g. "pipe_read": reading a pipe or FIFO), or sleeps
// at all where the kernel hides the function's name.
bool sleeps_in(pid_t pid, const std::string &function);
// True while the signal waits to be taken by the process.
bool signal_pending(pid_t pid, int signal);
// Sends the signal to a process whose block write waits on a FIFO, waits
// until it is taken and the write goes on, then reads everything the
// reader gets until the writer is gone, and closes the reader.
struct Drained {
  bool taken; // the signal was seen taken, the write going on
  std::string output;
};
Drained signal_and_drain(pid_t pid, int signal, int reader);
// Polls until ready() is true or the given time has passed; false then.
bool eventually(const std::function<bool()> &ready, int seconds = 20);
// Reads fd until what was read ends with the given text, the end comes, or
// the given time has passed.
std::string read_until(int fd, const std::string &ending, int seconds = 20);
// What a screen shows after the announcement's last line, "Трансляция".
std::string after_announcement(const std::string &screen);

// The same on a pseudo-terminal, which becomes the child's controlling
// terminal and its standard input and output (and standard error with
// errors_to_screen; otherwise a pipe). Output is not translated (no CR
// before LF) and input is not echoed. Writing "\x03" to the terminal sends
// SIGINT, as Ctrl+C does.
struct TerminalChild {
  pid_t pid = -1;
  int terminal = -1;  // the master side: read the screen, type keys
  int stderr_fd = -1; // -1 with errors_to_screen
};
TerminalChild start_on_terminal(const std::string &exe,
                                const std::vector<std::string> &args,
                                const RunOptions &options = {});
// Reads the screen (and standard error) to the end and waits; after the
// given time the child's process group is killed with SIGKILL.
RunResult finish_on_terminal(TerminalChild child, int seconds = 20);

RunResult run_on_terminal(const std::string &exe,
                          const std::vector<std::string> &args,
                          const RunOptions &options = {});

// The uid and gid of "nobody", for dropping root in a child.
bool nobody_ids(uid_t &uid, gid_t &gid);
