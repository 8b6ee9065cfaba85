// The start-up screen, the command-line rule and the ends that both programs
// share, run through the real executables.
#include "screen.h"
#include "test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace {

std::set<std::string> names_in(const std::string &folder) {
  std::set<std::string> names;
  DIR *d = opendir(folder.c_str());
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.insert(n);
  }
  closedir(d);
  return names;
}

enum class Outcome { usage, accepted, empty_input_name };

struct CommandLineCase {
  const char *name;
  std::vector<std::string> args;
  Outcome outcome;
  std::string input, output; // the names announced when accepted
};

const std::vector<CommandLineCase> kCommandLines = {
    {"no arguments", {}, Outcome::usage, "", ""},
    {"blanks only", {"   "}, Outcome::usage, "", ""},
    {"one name", {"a"}, Outcome::usage, "", ""},
    {"one name and a separator", {"a", ""}, Outcome::usage, "", ""},
    {"two names", {"a", "b"}, Outcome::accepted, "a", "b"},
    {"leading blanks are dropped", {"   a", "b"}, Outcome::accepted, "a", "b"},
    {"one separator after the second",
     {"a", "b", ""},
     Outcome::accepted,
     "a",
     "b"},
    {"tab after the second", {"a", "b\t"}, Outcome::accepted, "a", "b"},
    {"two separators after the second",
     {"a", "b", "", ""},
     Outcome::usage,
     "",
     ""},
    {"three names", {"a", "b", "c"}, Outcome::usage, "", ""},
    {"names apart by tabs", {"a\t\tb"}, Outcome::accepted, "a", "b"},
    {"names apart by !", {"a!b"}, Outcome::accepted, "a", "b"},
    {"a comma joins the names", {"a,b"}, Outcome::usage, "", ""},
    {"both names quoted", {"\"a\" \"b\""}, Outcome::usage, "", ""},
    {"a tab, then a name", {"\tb"}, Outcome::empty_input_name, "", "b"},
    {"one quoted name", {"\"b\""}, Outcome::empty_input_name, "", "b"},
    {"a tab, then two names", {"\ta b"}, Outcome::usage, "", ""},
    {"case is kept", {"A", "B.hex"}, Outcome::accepted, "A", "B.hex"},
};

// The failure position of opening the input, for each program.
int open_input_position(const ProgramUnderTest &p) {
  return &p == &dumphex() ? 110 : 210;
}

void check_command_lines(const ProgramUnderTest &p) {
  for (const CommandLineCase &c : kCommandLines) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // "a" and "A" serve both programs: bytes to dump and a listing to pack.
    write_file(dir / "a", "41 42 \r\n");
    write_file(dir / "A", "43 \r\n");
    auto before = names_in(dir.path());
    RunResult r = run_executable(p.exe, c.args, in_folder(dir.path()));
    switch (c.outcome) {
    case Outcome::usage:
      EXPECT_EQ(r.screen, usage_screen(p));
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(names_in(dir.path()), before);
      break;
    case Outcome::accepted: {
      std::string tail = &p == &packhex() ? "T" : "";
      EXPECT_EQ(r.screen, announced(p, c.input, c.output) + tail);
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(file_exists(dir / c.output));
      break;
    }
    case Outcome::empty_input_name:
      EXPECT_EQ(r.screen, announced(p, "", c.output) +
                              error_report_text(64, open_input_position(p)));
      EXPECT_EQ(r.status, 64);
      EXPECT_EQ(names_in(dir.path()), before);
      break;
    }
  }
}

TEST(CommandLine, DumphexSplitsItIntoTwoNames) {
  check_command_lines(dumphex());
}
TEST(CommandLine, PackhexSplitsItIntoTwoNames) {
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
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    TempDir dir;
    RunOptions options = in_folder(dir.path());
    options.in_child = [] { setenv("LD_PRELOAD", NO_MEMORY_PATH, 1); };
    RunResult r = run_executable(p->exe, {"a", "b"}, options);
    EXPECT_EQ(r.screen, "Program too big to fit in memory");
    EXPECT_EQ(r.status, 14);
    EXPECT_FALSE(file_exists(dir / "b"));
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
