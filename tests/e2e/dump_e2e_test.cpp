// dumphex through the executable: every byte dumped, and each file failure
// ending in its error report and status without harming the user's files.
#include "screen.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RunResult dump(const TempDir &dir, const std::string &in,
               const std::string &out, RunOptions options = {}) {
  options.cwd = dir.path();
  return run_executable(dumphex().exe, {in, out}, options);
}

TEST(Dump, EveryByteOfTheInputIsDumped) {
  for (std::size_t length :
       {0u, 1u, 8u, 15u, 16u, 17u, 20u, 24u, 40u, 524272u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    std::string bytes = random_bytes(length, static_cast<unsigned>(length));
    write_file(dir / "in", bytes);
    RunResult r = dump(dir, "in", "out");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen, announced(dumphex(), "in", "out"));
    std::string listing = read_file(dir / "out");
    EXPECT_EQ(listing.size(), (length + 15) / 16 * 50);
    EXPECT_TRUE(listing == reference_dump(bytes));
  }
}

TEST(Dump, ByteValuesAsUpperCaseTokens) {
  TempDir dir;
  std::string bytes("\x00\x0a\x80\xff", 4);
  write_file(dir / "in", bytes);
  ASSERT_EQ(dump(dir, "in", "out").status, 0);
  EXPECT_EQ(read_file(dir / "out"),
            "00 0A 80 FF 00 00 00 00 00 00 00 00 00 00 00 00 \r\n");
}

// No record limit: an input of any size is dumped, to its last byte.
TEST(Dump, AnInputOfSeveralMebibytesIsDumpedWhole) {
  TempDir dir;
  std::string bytes = random_bytes(3 << 20, 8);
  write_file(dir / "in", bytes);
  write_file(dir / "out", "precious");
  RunResult r = dump(dir, "in", "out");
  EXPECT_EQ(r.screen, announced(dumphex(), "in", "out"));
  EXPECT_EQ(r.status, 0);
  std::string listing = read_file(dir / "out");
  EXPECT_EQ(listing.size(), (3u << 20) / 16 * 50);
  EXPECT_TRUE(listing == reference_dump(bytes));
}

struct FailureCase {
  const char *name;
  std::function<void(const TempDir &)> prepare;
  std::string in, out;
  int code;
  int position;
  bool as_nobody;
  const char *kept = nullptr; // a file that must still hold "keep"
};

TEST(Dump, FileFailuresEndInTheirReport) {
  auto nothing = [](const TempDir &) {};
  const std::vector<FailureCase> cases = {
      {"missing input", nothing, "in", "out", 53, 110, false},
      {"missing folder", nothing, "no/in", "out", 76, 110, false},
      {"a folder as input",
       [](const TempDir &d) { mkdir((d / "in").c_str(), 0755); }, "in", "out",
       75, 110, false},
      {"an unreadable input",
       [](const TempDir &d) {
         write_file(d / "in", "x");
         chmod((d / "in").c_str(), 0200);
       },
       "in", "out", 75, 110, true},
      {"a read-only output",
       [](const TempDir &d) {
         write_file(d / "in", "x");
         write_file(d / "out", "keep");
         chmod((d / "out").c_str(), 0444);
       },
       "in", "out", 75, 140, true, "out"},
      {"an output in a read-only folder",
       [](const TempDir &d) {
         write_file(d / "in", "x");
         mkdir((d / "ro").c_str(), 0555);
       },
       "in", "ro/out", 75, 140, true},
      {"the same name twice",
       [](const TempDir &d) { write_file(d / "in", "keep"); }, "in", "in", 75,
       140, false, "in"},
      {"the output a symbolic link to the input",
       [](const TempDir &d) {
         write_file(d / "in", "keep");
         ASSERT_EQ(symlink("in", (d / "out").c_str()), 0);
       },
       "in", "out", 75, 140, false, "in"},
      {"the output a hard link to the input",
       [](const TempDir &d) {
         write_file(d / "in", "keep");
         ASSERT_EQ(link((d / "in").c_str(), (d / "out").c_str()), 0);
       },
       "in", "out", 75, 140, false, "in"},
      {"a full disk", [](const TempDir &d) { write_file(d / "in", "x"); }, "in",
       "/dev/full", 61, 160, false},
  };
  for (const FailureCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir);
    RunResult r = dump(dir, c.in, c.out, as_nobody(c.as_nobody));
    EXPECT_EQ(r.screen, announced(dumphex(), c.in, c.out) +
                            error_report_text(c.code, c.position));
    EXPECT_EQ(r.status, c.code);
    if (c.position == 110) {
      EXPECT_FALSE(file_exists(dir / "out"));
    }
    if (c.code == 53 || c.code == 76) {
      EXPECT_FALSE(file_exists(dir / "in"));
    }
    if (c.kept) {
      EXPECT_EQ(read_file(dir / c.kept), "keep"); // nothing was cut
    }
  }
}

// No descriptor left for the output: error 67, whether the input is named
// or standard input, and whether the output is named or standard output.
// One descriptor beside the standard three is left, for the loader and then
// the input.
TEST(Dump, TooManyOpenFiles) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime opens files of its own at start, "
                  "past the one descriptor the limit leaves";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "the emulator opens files of its own at start, past the "
                    "one descriptor the limit leaves";
  struct Case {
    std::vector<std::string> args;
    std::string shown_output;
  };
  const std::vector<Case> cases = {
      {{"in", "out"}, "out"},
      {{"-", "out"}, "out"},
      {{"-q", "in", "-"}, "-"},
  };
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(p->name + " " + testing::PrintToString(c.args));
      TempDir dir;
      write_file(dir / "in", "41\r\n");
      RunOptions options = with_hook([] {
        // Nothing but the standard three reaches the program.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        rlimit lim{4, 4};
        setrlimit(RLIMIT_NOFILE, &lim);
      });
      options.cwd = dir.path();
      options.stdin_path = dir / "in";
      RunResult r = run_executable(p->exe, c.args, options);
      int position = p == &dumphex() ? 140 : 220;
      if (c.args[0] != "-q") {
        EXPECT_EQ(r.screen, announced(*p, c.args[0], "out") +
                                error_report_text(67, position));
      }
      EXPECT_EQ(r.errors,
                p->name + ": " + c.shown_output + ": Too many open files\n");
      EXPECT_EQ(r.status, 67);
      EXPECT_FALSE(file_exists(dir / "out"));
    }
  }
}

TEST(Dump, AReadOnlyInputIsDumped) {
  TempDir dir;
  std::string bytes = random_bytes(33, 5);
  write_file(dir / "in", bytes);
  chmod((dir / "in").c_str(), 0444);
  RunResult r = dump(dir, "in", "out", as_nobody());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "out"), reference_dump(bytes));
}

TEST(Dump, AFileSizeLimitKeepsEveryLineWrittenBeforeIt) {
  TempDir dir;
  std::string bytes = random_bytes(16 * 40, 6);
  write_file(dir / "in", bytes);
  constexpr rlim_t kLimit = 1024; // 20 lines of 50 bytes and part of one
  RunResult r = dump(dir, "in", "out", with_hook([] {
                       rlimit lim{kLimit, kLimit};
                       setrlimit(RLIMIT_FSIZE, &lim);
                     }));
  EXPECT_EQ(r.screen,
            announced(dumphex(), "in", "out") + error_report_text(61, 160));
  EXPECT_EQ(r.status, 61);
  EXPECT_EQ(read_file(dir / "out"), reference_dump(bytes).substr(0, kLimit));
}

} // namespace
