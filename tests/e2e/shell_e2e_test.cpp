// The start-up screen, the command-line rule and the ends that both programs
// share, run through the real executables.
#include "screen.h"
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace {

enum class Outcome {
  usage,          // the usage text and a line on standard error, status 2
  quiet_usage,    // the line on standard error alone, status 2
  help,           // the help text alone, status 0
  version,        // one line, status 0
  accepted,       // the conversion ran
  quiet,          // the conversion ran and showed nothing
  input_refused,  // the input name opens no file
  output_refused, // the output name is empty
};

const std::string kTwoNames =
    "two file names are needed; try 'PROG --help' or 'man PROG'";

struct CommandLineCase {
  const char *name;
  std::vector<std::string> args;
  Outcome outcome;
  std::string input = "", output = ""; // the names opened, byte for byte
  // The names as announced, where that differs from the names opened.
  std::string shown_input = "", shown_output = "";
  // For the usage outcomes: the line on standard error after "PROG: ".
  std::string problem = kTwoNames;
};

// A command line refused for the problem given, with -q among its options
// or not.
CommandLineCase refused(const char *name, std::vector<std::string> args,
                        std::string problem, bool quiet = false) {
  return {name,
          std::move(args),
          quiet ? Outcome::quiet_usage : Outcome::usage,
          "",
          "",
          "",
          "",
          std::move(problem)};
}

const std::vector<CommandLineCase> kCommandLines = {
    {"no arguments", {}, Outcome::usage},
    {"one name", {"a"}, Outcome::usage},
    {"two names", {"a", "b"}, Outcome::accepted, "a", "b"},
    {"case is kept", {"A", "B.hex"}, Outcome::accepted, "A", "B.hex"},
    // The names as given, whatever they hold.
    {"names with blanks",
     {"my listing", "out file"},
     Outcome::accepted,
     "my listing",
     "out file"},
    {"names with ! and quotes",
     {"a!", "\"b\""},
     Outcome::accepted,
     "a!",
     "\"b\""},
    {"a trailing tab is part of the name",
     {"a", "b\t"},
     Outcome::accepted,
     "a",
     "b\t",
     "a",
     "b?"},
    {"leading blanks are part of the name",
     {"   a", "b"},
     Outcome::input_refused,
     "   a",
     "b"},
    {"an empty second name", {"a", ""}, Outcome::output_refused, "a", ""},
    {"an empty first name", {"", "b"}, Outcome::input_refused, "", "b"},
    // One argument is one name, however many blanks it holds: it is never
    // cut in two.
    {"one argument holding two names", {"a b"}, Outcome::usage},
    {"an empty third argument", {"a", "b", ""}, Outcome::usage},
    {"three names", {"a", "b", "c"}, Outcome::usage},
    // Options wherever they stand, until "--".
    {"--help", {"--help"}, Outcome::help},
    {"-h", {"-h"}, Outcome::help},
    {"--version", {"--version"}, Outcome::version},
    {"-V", {"-V"}, Outcome::version},
    {"an abbreviated option", {"--vers"}, Outcome::version},
    {"--help among names", {"a", "--help", "b"}, Outcome::help},
    {"--help and three names", {"--help", "b", "c", "d"}, Outcome::help},
    {"-q before the names", {"-q", "a", "b"}, Outcome::quiet, "a", "b"},
    {"--quiet after them", {"a", "b", "--quiet"}, Outcome::quiet, "a", "b"},
    {"-q with a wrong count", {"-q", "a"}, Outcome::quiet_usage},
    {"a name after --", {"--", "-a", "b"}, Outcome::input_refused, "-a", "b"},
    {"--help after -- is a name",
     {"--", "--help", "b"},
     Outcome::input_refused,
     "--help",
     "b"},
    refused("an unknown letter", {"-x", "a", "b"}, "unknown option '-x'"),
    refused("an unknown capital", {"a", "-Y", "b"}, "unknown option '-Y'"),
    refused("an unknown letter among known ones", {"-qx", "a", "b"},
            "unknown option '-x'", true),
    refused("an unknown word", {"a", "b", "--xyz=1"},
            "unknown option '--xyz=1'"),
    // The argument is shown as a name is, its control bytes masked.
    refused("an unknown word with an escape", {"--x\x1b[2J", "a", "b"},
            "unknown option '--x?[2J'"),
    refused("an unknown byte over 127", {"-\xff", "a", "b"},
            "unknown option '-\xff'"),
    refused("a value where none is taken", {"--quiet=yes", "a", "b"},
            "option '--quiet' takes no value"),
    refused("--help after a problem", {"-x", "--help"}, "unknown option '-x'"),
    refused("a value missing after a problem", {"--bogus", "a", "--origin"},
            "unknown option '--bogus'"),
    refused("the first problem is told", {"-x", "--xyz", "a"},
            "unknown option '-x'"),
};

// The failure positions of opening the input and the output.
int open_input_position(const ProgramUnderTest &p) {
  return &p == &dumphex() ? 110 : 210;
}
int open_output_position(const ProgramUnderTest &p) {
  return &p == &dumphex() ? 140 : 220;
}

std::string with_program(const ProgramUnderTest &p, std::string text) {
  for (std::size_t at; (at = text.find("PROG")) != std::string::npos;)
    text.replace(at, 4, p.name);
  return p.name + ": " + text + "\n";
}

void check_command_lines(const ProgramUnderTest &p) {
  for (const CommandLineCase &c : kCommandLines) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Files that serve both programs: bytes to dump and a listing to pack.
    for (const char *name : {"a", "a!", "my listing"})
      write_file(dir / name, "41 42 \r\n");
    write_file(dir / "A", "43 \r\n");
    auto before = names_in(dir.path());
    RunResult r = run_executable(p.exe, c.args, in_folder(dir.path()));
    std::string in = c.shown_input.empty() ? c.input : c.shown_input;
    std::string out = c.shown_output.empty() ? c.output : c.shown_output;
    const std::string missing = ": No such file or directory\n";
    switch (c.outcome) {
    case Outcome::usage:
    case Outcome::quiet_usage:
      EXPECT_EQ(r.screen, c.outcome == Outcome::usage ? usage_screen(p) : "");
      EXPECT_EQ(r.errors, with_program(p, c.problem));
      EXPECT_EQ(r.status, 2);
      break;
    case Outcome::help:
      EXPECT_EQ(r.screen, help_screen(p));
      EXPECT_EQ(r.errors, "");
      EXPECT_EQ(r.status, 0);
      break;
    case Outcome::version:
      EXPECT_EQ(r.screen, p.name + " (hexpair) " HEXPAIR_VERSION "\n");
      EXPECT_EQ(r.errors, "");
      EXPECT_EQ(r.status, 0);
      break;
    case Outcome::accepted:
    case Outcome::quiet: {
      std::string tail = &p == &packhex() ? "T" : "";
      EXPECT_EQ(r.screen, c.outcome == Outcome::quiet
                              ? ""
                              : announced(p, in, out) + tail);
      EXPECT_EQ(r.errors, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(file_exists(dir / c.output));
      before.insert(c.output);
      break;
    }
    case Outcome::input_refused:
      EXPECT_EQ(r.screen, announced(p, in, out) +
                              error_report_text(c.input.empty() ? 64 : 53,
                                                open_input_position(p)));
      EXPECT_EQ(r.errors, p.name + ": " + (in.empty() ? "''" : in) + missing);
      EXPECT_EQ(r.status, c.input.empty() ? 64 : 53);
      break;
    case Outcome::output_refused:
      EXPECT_EQ(r.screen, announced(p, in, out) +
                              error_report_text(64, open_output_position(p)));
      EXPECT_EQ(r.errors, p.name + ": ''" + missing);
      EXPECT_EQ(r.status, 64);
      break;
    }
    EXPECT_EQ(names_in(dir.path()), before); // no other file is made
  }
}

TEST(CommandLine, DumphexTakesTwoNamesOrAnOption) {
  check_command_lines(dumphex());
}
TEST(CommandLine, PackhexTakesTwoNamesOrAnOption) {
  check_command_lines(packhex());
}

TEST(StartScreen, BannerNamesThisProjectAndItsVersion) {
  RunResult r = run_executable(dumphex().exe, {});
  EXPECT_EQ(r.screen.substr(0, banner_line().size()), banner_line());
}

TEST(StartScreen, ALongFirstNameWrapsTheAnnouncement) {
  TempDir dir;
  std::string in(60, 'n');
  write_file(dir / in, "");
  RunResult r =
      run_executable(dumphex().exe, {in, "out"}, in_folder(dir.path()));
  // "Файл " and the name fill 65 columns; the 22 characters after them go to
  // the next line, followed by the output name.
  EXPECT_EQ(r.screen, start_screen(dumphex()) + "\nФайл " + in +
                          "\n транслируется в файл out\n\nТрансляция\n");
  EXPECT_EQ(r.status, 0);
}

TEST(StartScreen, NamesLongerThanALineRunOn) {
  TempDir dir;
  std::string in(90, 'x');
  write_file(dir / in, "");
  RunResult r = run_executable(dumphex().exe, {in, "o"}, in_folder(dir.path()));
  // Item of 90 at column 6: 75 characters there, 15 on the next line.
  EXPECT_EQ(r.screen, start_screen(dumphex()) + "\nФайл " + in.substr(0, 75) +
                          "\n" + in.substr(75) +
                          " транслируется в файл o\n\nТрансляция\n");
}

TEST(StartUp, MemoryMessageWhenNoMemoryCanBeHad) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime must be loaded before any other";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "LD_PRELOAD would reach the emulator: the emulated "
                    "program, static and of another machine, cannot load "
                    "the native library that makes its allocations fail";
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    for (bool quiet : {false, true}) {
      SCOPED_TRACE(p->name + (quiet ? " -q" : ""));
      TempDir dir;
      RunOptions options = in_folder(dir.path());
      options.in_child = [] { setenv("LD_PRELOAD", NO_MEMORY_PATH, 1); };
      std::vector<std::string> args = {"a", "b"};
      if (quiet) args.push_back("-q");
      RunResult r = run_executable(p->exe, args, options);
      EXPECT_EQ(r.screen, quiet ? "" : "Program too big to fit in memory");
      EXPECT_EQ(r.errors, p->name + ": out of memory\n");
      EXPECT_EQ(r.status, 14);
      EXPECT_FALSE(file_exists(dir / "b"));
    }
    // With standard error on the screen (2>&1), its line starts a line of
    // its own after the unfinished message.
    RunOptions options;
    options.errors_to_screen = true;
    options.in_child = [] { setenv("LD_PRELOAD", NO_MEMORY_PATH, 1); };
    EXPECT_EQ(run_executable(p->exe, {"a", "b"}, options).screen,
              "Program too big to fit in memory\n" + p->name +
                  ": out of memory\n");
  }
}

// Memory that runs out after the start, where no place of the programs'
// own is at work (here in taking the names): the report of error 14 at the
// frame's own place, 10.
TEST(StartUp, MemoryThatRunsOutOnTheWay) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime must be loaded before any other";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "LD_PRELOAD would reach the emulator, not the program";
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    SCOPED_TRACE(p->name);
    TempDir dir;
    const std::string in = "an-input-of-a-long-name", out = "an-output-too";
    write_file(dir / in, "41\r\n");
    RunOptions options = in_folder(dir.path());
    options.in_child = [] {
      setenv("LD_PRELOAD", NO_MEMORY_PATH, 1);
      // The spare, the line's reserve and the room for names.
      setenv("HEXPAIR_ALLOCATIONS_AFTER_MAIN", "3", 1);
    };
    RunResult r = run_executable(p->exe, {in, out}, options);
    EXPECT_EQ(r.screen, error_report_text(14, 10));
    EXPECT_EQ(r.errors, p->name + ": out of memory\n");
    EXPECT_EQ(r.status, 14);
    EXPECT_FALSE(file_exists(dir / out));
  }
}

// The screen takes no memory for an item that wraps, such as a long name:
// a run whose input has a name of 100 characters, which the announcement
// wraps, ends at each count of allocations after main as one whose name of
// 20 characters fits the line (a name of either length takes one).
TEST(StartUp, AWrappedNameTakesNoMemory) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime must be loaded before any other";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "LD_PRELOAD would reach the emulator, not the program";
  // The status, and the error report that ends the screen, if any.
  auto end_of = [](const RunResult &r) {
    std::size_t at = r.screen.rfind("\nError ");
    return std::to_string(r.status) +
           (at == std::string::npos ? "" : r.screen.substr(at));
  };
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    SCOPED_TRACE(p->name);
    TempDir dir;
    const std::string fits(20, 'f'), wraps(100, 'w');
    write_file(dir / fits, "41\r\n");
    write_file(dir / wraps, "41\r\n");
    for (int allowed = 1;; ++allowed) {
      ASSERT_LT(allowed, 100);
      SCOPED_TRACE(allowed);
      RunOptions options = in_folder(dir.path());
      options.in_child = [allowed] {
        setenv("LD_PRELOAD", NO_MEMORY_PATH, 1);
        setenv("HEXPAIR_ALLOCATIONS_AFTER_MAIN",
               std::to_string(allowed).c_str(), 1);
      };
      // Each into a new output: replacing one takes memory of its own.
      unlink((dir / "out").c_str());
      RunResult short_run = run_executable(p->exe, {fits, "out"}, options);
      unlink((dir / "out").c_str());
      RunResult long_run = run_executable(p->exe, {wraps, "out"}, options);
      EXPECT_EQ(end_of(long_run), end_of(short_run));
      if (short_run.status == 0) break;
    }
  }
}

// How a run that memory may have been short for ended: as the same run
// without a limit, with the start-up memory message, or with the error
// report 14 of some place and its line on standard error.
enum class MemoryEnd { as_without, start_up_message, report, other };

MemoryEnd memory_end(const ProgramUnderTest &p, const RunResult &r,
                     const RunResult &without) {
  if (r.status == without.status && r.screen == without.screen &&
      r.errors == without.errors)
    return MemoryEnd::as_without;
  if (r.status != 14 || !r.errors.starts_with(p.name + ": ") ||
      !r.errors.ends_with("out of memory\n"))
    return MemoryEnd::other;
  if (r.screen == "Program too big to fit in memory" &&
      r.errors == p.name + ": out of memory\n")
    return MemoryEnd::start_up_message;
  std::size_t at = r.screen.rfind("\nError 14  at pgm-ctr: ");
  return at != std::string::npos && r.screen.ends_with(" ") ? MemoryEnd::report
                                                            : MemoryEnd::other;
}

std::string shown(const RunResult &r) {
  return "status " + std::to_string(r.status) + ", screen " +
         testing::PrintToString(r.screen) + ", errors " +
         testing::PrintToString(r.errors);
}

// Good runs and failing ones, as the memory tests step through limits.
struct LimitedRun {
  const char *name;
  const ProgramUnderTest &program;
  std::vector<std::string> args; // in a folder with "in", "bad" and "long"
};

std::vector<LimitedRun> limited_runs() {
  return {
      {"dumphex", dumphex(), {"in", "out"}},
      {"dumphex, a missing input", dumphex(), {"none", "out"}},
      {"packhex", packhex(), {"in", "out"}},
      {"packhex, an invalid token", packhex(), {"bad", "out"}},
      {"packhex, a long line", packhex(), {"long", "out"}},
  };
}

void write_limited_inputs(const TempDir &dir) {
  write_file(dir / "in", "41 42\r\n");
  write_file(dir / "bad", "41 42\r\nG1\r\n");
  std::string line;
  for (int i = 0; i < 3000; ++i)
    line += "41 ";
  write_file(dir / "long", line + "\r\n");
}

// Under every address-space limit from the least under which the loader
// starts the program upward, each run ends as without a limit or for want
// of memory, in the start-up memory message or the error report 14, never
// in an abort or a crash; a small run fits in under 4 MiB.
TEST(StartUp, MemoryUnderEachAddressSpaceLimit) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot hold the sanitizer's shadow";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "the address-space limit would hold the emulator too";
  for (const LimitedRun &c : limited_runs()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_limited_inputs(dir);
    RunResult without =
        run_executable(c.program.exe, c.args, in_folder(dir.path()));
    auto limited = [&](long kib) {
      RunOptions options = in_folder(dir.path());
      options.in_child = [kib] {
        rlimit lim{static_cast<rlim_t>(kib) << 10, static_cast<rlim_t>(kib)
                                                       << 10};
        setrlimit(RLIMIT_AS, &lim);
      };
      return run_executable(c.program.exe, c.args, options);
    };
    // Coarse steps to where the loader starts the program (below it, the
    // loader cannot map it and exits with 127), then one page at a time
    // until sixteen steps in a row end as without a limit.
    long kib = 1024;
    while (limited(kib).status == 127 && kib < 4096)
      kib += 64;
    kib -= 64;
    int fitted = 0, short_of_memory = 0;
    bool started = false;
    for (; fitted < 16 && kib <= 4096; kib += 4) {
      RunResult r = limited(kib);
      if (!started && r.status == 127) continue;
      started = true;
      SCOPED_TRACE(std::to_string(kib) + " KiB");
      MemoryEnd end = memory_end(c.program, r, without);
      ASSERT_NE(end, MemoryEnd::other) << shown(r);
      if (end == MemoryEnd::as_without) {
        ++fitted;
      } else {
        fitted = 0;
        ++short_of_memory;
      }
    }
    EXPECT_GT(short_of_memory, 0) << "the steps began where the run fits";
    if (c.args[0] != "long") {
      EXPECT_EQ(fitted, 16) << "a small run does not fit in 4 MiB";
      EXPECT_EQ(memory_end(c.program, limited(4096), without),
                MemoryEnd::as_without);
    }
  }
}

// Where the runtime's pool for exceptions could not be had before main,
// memory that runs out still ends the run in the start-up memory message
// or the error report 14: under every budget of bytes after main, and on a
// line that needs more than the budget, at the place that needed it.
TEST(StartUp, MemoryWithoutTheExceptionPool) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime must be loaded before any other";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "LD_PRELOAD would reach the emulator, not the program";
  for (const LimitedRun &c : limited_runs()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_limited_inputs(dir);
    RunResult without =
        run_executable(c.program.exe, c.args, in_folder(dir.path()));
    int fitted = 0, reports = 0;
    for (long budget = 0; fitted < 16; budget += 64) {
      ASSERT_LT(budget, 1 << 16);
      SCOPED_TRACE(std::to_string(budget) + " bytes");
      RunOptions options = in_folder(dir.path());
      options.in_child = [budget] {
        setenv("LD_PRELOAD", NO_MEMORY_PATH, 1);
        setenv("HEXPAIR_NO_EXCEPTION_POOL", "1", 1);
        setenv("HEXPAIR_BYTES_AFTER_MAIN", std::to_string(budget).c_str(), 1);
      };
      RunResult r = run_executable(c.program.exe, c.args, options);
      MemoryEnd end = memory_end(c.program, r, without);
      ASSERT_NE(end, MemoryEnd::other) << shown(r);
      fitted = end == MemoryEnd::as_without ? fitted + 1 : 0;
      if (end == MemoryEnd::report) ++reports;
    }
    if (c.args[0] == "long") {
      EXPECT_GT(reports, 0);
    }
  }
}

// A stack as small as the one ls and xxd run on (ulimit -s 32) holds every
// run, a failing one and the longest name it is given included: each ends
// as without the limit.
TEST(StartUp, MemoryOfASmallStack) {
  if (programs_emulated())
    GTEST_SKIP() << "the stack limit would hold the emulator too";
  TempDir dir;
  write_limited_inputs(dir);
  // Arguments and environment may take a quarter of the stack.
  std::string name(4000, 'n');
  name[1] = '\x01';
  std::vector<LimitedRun> runs = limited_runs();
  runs.push_back({"dumphex -q", dumphex(), {"-q", "in", "out"}});
  runs.push_back({"packhex -q", packhex(), {"-q", "in", "out"}});
  runs.push_back({"a usage error", packhex(), {"--bogus", "in", "out"}});
  runs.push_back({"a long name", dumphex(), {name, "out"}});
  runs.push_back({"a long name of a bad listing", packhex(), {"bad", name}});
  for (const LimitedRun &c : runs) {
    SCOPED_TRACE(c.name);
    auto run = [&](bool small_stack) {
      RunOptions options = in_folder(dir.path());
      options.in_child = [small_stack] {
        clearenv();
        setenv("LC_ALL", "C", 1); // an environment, and a small one
        rlimit lim{32 << 10, 32 << 10};
        if (small_stack) setrlimit(RLIMIT_STACK, &lim);
      };
      RunResult r = run_executable(c.program.exe, c.args, options);
      r.screen += file_exists(dir / "out") ? "|" + read_file(dir / "out") : "";
      unlink((dir / "out").c_str());
      return r;
    };
    RunResult without = run(false);
    ASSERT_LE(without.status, 53) << shown(without); // the program ran
    RunResult r = run(true);
    EXPECT_EQ(r.status, without.status);
    EXPECT_EQ(r.screen, without.screen);
    EXPECT_EQ(r.errors, without.errors);
  }
}

// Standard input, output or error closed by the caller: no file of the
// program takes their place, so no screen text lands in the output.
TEST(StartUp, ClosedStandardDescriptorsTakeNoFile) {
  const std::string bytes = random_bytes(40 * 16, 12);
  const std::vector<std::vector<int>> closed = {
      {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}};
  for (const std::vector<int> &fds : closed) {
    SCOPED_TRACE(testing::PrintToString(fds));
    TempDir dir;
    write_file(dir / "bin", bytes);
    write_file(dir / "bad", reference_dump(bytes) + "G1\r\n");
    RunOptions options = in_folder(dir.path());
    options.in_child = [fds] {
      for (int fd : fds)
        close(fd);
    };
    EXPECT_EQ(run_executable(dumphex().exe, {"bin", "hex"}, options).status, 0);
    EXPECT_TRUE(read_file(dir / "hex") == reference_dump(bytes));
    EXPECT_EQ(run_executable(packhex().exe, {"hex", "back"}, options).status,
              0);
    EXPECT_TRUE(read_file(dir / "back") == bytes);
    // The invalid-input message and its line go nowhere near the output.
    EXPECT_EQ(run_executable(packhex().exe, {"bad", "part"}, options).status,
              1);
    EXPECT_TRUE(read_file(dir / "part") == bytes.substr(0, 512));
    // Nor when the input is standard input, which takes no new descriptor:
    // a closed one reads as empty, an open one as the listing.
    RunOptions from_stdin = options;
    const std::string bad = dir / "bad";
    from_stdin.in_child = [fds, bad] {
      int listing = open(bad.c_str(), O_RDONLY);
      dup2(listing, STDIN_FILENO);
      close(listing);
      for (int fd : fds)
        close(fd);
    };
    const bool stdin_closed = fds[0] == 0;
    EXPECT_EQ(run_executable(packhex().exe, {"-", "part"}, from_stdin).status,
              stdin_closed ? 0 : 1);
    EXPECT_TRUE(read_file(dir / "part") ==
                (stdin_closed ? "" : bytes.substr(0, 512)));
  }
}

TEST(Console, ScreenFailuresDoNotStopTheConversion) {
  const std::vector<std::pair<const char *, std::function<void()>>> outputs = {
      {"a closed pipe",
       [] {
         int p[2];
         if (pipe(p) == 0) {
           close(p[0]);
           dup2(p[1], STDOUT_FILENO);
           close(p[1]);
         }
       }},
      {"/dev/full",
       [] {
         FILE *f = freopen("/dev/full", "w", stdout);
         (void)f;
       }},
  };
  for (const auto &[name, redirect] : outputs) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::string bytes = random_bytes(5000, 3);
    write_file(dir / "in", bytes);
    RunOptions options = in_folder(dir.path());
    options.in_child = redirect;
    RunResult r = run_executable(dumphex().exe, {"in", "out"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "out"), reference_dump(bytes));
  }
}

} // namespace
