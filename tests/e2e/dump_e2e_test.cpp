// dumphex through the executable: every byte dumped, each file failure
// ending in its error report and status without harming the user's files,
// and the options that shape a listing: the text column, a part of the
// input, LF line ends.
#include "screen.h"
#include "test_support.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the whole argument list, so a test can place options before or after the names; the names
// can be relative to the temporary folder, as the run starts there.
RunResult run_in_folder(const TempDir &dir,
                        const std::vector<std::string> &args) {
  return run_executable(dumphex().exe, args, in_folder(dir.path()));
}

// Runs dumphex with two names and no options. The folder is set on a copy of the options after the
// caller has filled them in, so a hook or a change of user is kept, but a working folder set by
// the caller is overwritten.
RunResult dump(const TempDir &dir, const std::string &in,
               const std::string &out, RunOptions options = {}) {
  options.cwd = dir.path();
  return run_executable(dumphex().exe, {in, out}, options);
}

TEST(Dump, EveryByteOfTheInputIsDumped) {
  // The lengths lie on and around the edges of a 16-byte record: 0 gives no line, 15 and 16 one,
  // 17 two. 524272 is 16 * 32767, a long input that ends on a full record.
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
    // Records are rounded up, and each takes 16 tokens of three characters plus CR LF, 50 bytes in
    // all: 17 bytes make (17 + 15) / 16 = 2 lines, 100 bytes.
    EXPECT_EQ(listing.size(), (length + 15) / 16 * 50);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch, here
    // up to 1.6 million characters each.
    EXPECT_TRUE(listing == reference_dump(bytes));
  }
}

TEST(Dump, ByteValuesAsUpperCaseTokens) {
  TempDir dir;
  // The explicit length is needed: the first byte is zero, and a string built from the pointer
  // alone would end before it and be empty.
  std::string bytes("\x00\x0a\x80\xff", 4);
  write_file(dir / "in", bytes);
  ASSERT_EQ(dump(dir, "in", "out").status, 0);
  // The four bytes are followed by twelve tokens of 00, since without --exact a short record is
  // filled up to 16.
  EXPECT_EQ(read_file(dir / "out"),
            "00 0A 80 FF 00 00 00 00 00 00 00 00 00 00 00 00 \r\n");
}

// No record limit: an input of any size is dumped, to its last byte.
TEST(Dump, AnInputOfSeveralMebibytesIsDumpedWhole) {
  TempDir dir;
  std::string bytes = random_bytes(3 << 20, 8);
  write_file(dir / "in", bytes);
  // The output exists beforehand, so the checks below also show that its old text is replaced and
  // not kept or appended to.
  write_file(dir / "out", "precious");
  RunResult r = dump(dir, "in", "out");
  EXPECT_EQ(r.screen, announced(dumphex(), "in", "out"));
  EXPECT_EQ(r.status, 0);
  std::string listing = read_file(dir / "out");
  EXPECT_EQ(listing.size(), (3u << 20) / 16 * 50);
  EXPECT_TRUE(listing == reference_dump(bytes));
}

// One failure to provoke: prepare sets up a fresh folder, then dumphex runs on in and out. The
// code is expected twice, as the number in the error report and as the exit status; position is
// the report's second number.
struct FailureCase {
  const char *name;
  std::function<void(const TempDir &)> prepare;
  std::string in, out;
  int code;
  int position;
  // Set for the cases that rest on permission bits, because root passes over those and the open
  // would succeed.
  bool as_nobody;
  const char *kept = nullptr; // a file that must still hold "keep"
};

TEST(Dump, FileFailuresEndInTheirReport) {
  auto nothing = [](const TempDir &) {};
  // The position tells which step failed: 110 the input, 140 opening the output, 160 writing the
  // listing. The last case reaches 160 because /dev/full opens like any file and refuses only the
  // write, for lack of space.
  const std::vector<FailureCase> cases = {
      {"missing input", nothing, "in", "out", 53, 110, false},
      {"missing folder", nothing, "no/in", "out", 76, 110, false},
      {"a folder as input",
       [](const TempDir &d) { mkdir((d / "in").c_str(), 0755); }, "in", "out",
       75, 110, false},
      {"an unreadable input",
       [](const TempDir &d) {
         write_file(d / "in", "x");
         // Mode 0200 leaves no read bit for anyone, while the file still exists, so this differs
         // from the missing input: 75 is expected and not 53.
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
         // The folder can be entered and listed, but no new name can be made in it, so it is
         // creating the output that fails.
         mkdir((d / "ro").c_str(), 0555);
       },
       "in", "ro/out", 75, 140, true},
      {"the same name twice",
       [](const TempDir &d) { write_file(d / "in", "keep"); }, "in", "in", 75,
       140, false, "in"},
      {"the output a symbolic link to the input",
       [](const TempDir &d) {
         write_file(d / "in", "keep");
         // The link's target is relative and is resolved from the link's own folder, so it leads
         // to the input beside it. An ASSERT in this lambda leaves only the lambda, not the test:
         // the dump below would still run.
         ASSERT_EQ(symlink("in", (d / "out").c_str()), 0);
       },
       "in", "out", 75, 140, false, "in"},
      {"the output a hard link to the input",
       [](const TempDir &d) {
         write_file(d / "in", "keep");
         // Two names of one file, with nothing in either name to show it. Truncating the output
         // here would empty the input before it was read, which the check for "keep" would reveal.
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
    // When the input fails, the output must not have been created, so the input has to be opened
    // first.
    if (c.position == 110) {
      EXPECT_FALSE(file_exists(dir / "out"));
    }
    // For these two codes the input did not exist, and the failed attempt to open it must not have
    // created it.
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
  // The third case sends the listing to standard output, so the failure there has to be met
  // without a file to open by name.
  const std::vector<Case> cases = {
      {{"in", "out"}, "out"},
      {{"-", "out"}, "out"},
      {{"-q", "in", "-"}, "-"},
  };
  // Both programs must fail alike. Pointers are kept so that the choice of position below can
  // compare addresses, which needs dumphex() to refer to the same object each time.
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(p->name + " " + testing::PrintToString(c.args));
      TempDir dir;
      // Content that suits both programs: a hex token and a line end for packhex, four plain bytes
      // for dumphex.
      write_file(dir / "in", "41\r\n");
      RunOptions options = with_hook([] {
        // Nothing but the standard three reaches the program.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        // The limit is one above the highest descriptor allowed, so 4 permits 0 to 3 and leaves
        // just number 3 free. The hard limit is lowered with the soft one, so an unprivileged
        // program cannot raise it again.
        rlimit lim{4, 4};
        setrlimit(RLIMIT_NOFILE, &lim);
      });
      options.cwd = dir.path();
      options.stdin_path = dir / "in";
      RunResult r = run_executable(p->exe, c.args, options);
      // The same failure, opening the output, has its own position in each program's report.
      int position = p == &dumphex() ? 140 : 220;
      // With -q there is no announcement or report to compare; the message on the error stream and
      // the status are still checked in that case.
      if (c.args[0] != "-q") {
        EXPECT_EQ(r.screen, announced(*p, c.args[0], "out") +
                                error_report_text(67, position));
      }
      // The message names the output as it was given on the command line, "-" included, followed
      // by the system's text for the error.
      EXPECT_EQ(r.errors,
                p->name + ": " + c.shown_output + ": Too many open files\n");
      EXPECT_EQ(r.status, 67);
      EXPECT_FALSE(file_exists(dir / "out"));
    }
  }
}

// Passes only if the input is opened for reading alone: mode 0444 would refuse a request to write
// as well. 33 bytes also leave a last record of one byte to be filled.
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
  // 640 bytes make 40 lines, 2000 bytes of listing, nearly twice what the limit lets through.
  std::string bytes = random_bytes(16 * 40, 6);
  write_file(dir / "in", bytes);
  constexpr rlim_t kLimit = 1024; // 20 lines of 50 bytes and part of one
  RunResult r = dump(dir, "in", "out", with_hook([] {
                       // The lambda captures nothing and can still use kLimit, because it is a
                       // constexpr whose value alone is needed.
                       rlimit lim{kLimit, kLimit};
                       setrlimit(RLIMIT_FSIZE, &lim);
                     }));
  EXPECT_EQ(r.screen,
            announced(dumphex(), "in", "out") + error_report_text(61, 160));
  // A write at the limit raises SIGXFSZ, which by default kills the process. Status 61 together
  // with the report shows that the run ended in its own error path instead.
  EXPECT_EQ(r.status, 61);
  EXPECT_EQ(read_file(dir / "out"), reference_dump(bytes).substr(0, kLimit));
}

// A dumphex run over standard input from a pipe, with the options before
// the names "-" and "hex".
RunResult dump_pipe(const TempDir &dir, const std::string &in,
                    const std::vector<std::string> &options) {
  // After the script, sh takes the next word as $0 and the rest as "$@". So the input's name goes
  // to cat, and the program's words and options form the command that "- hex" completes. The
  // pipeline's status is that of its last command, dumphex.
  std::vector<std::string> args = {"-c", "cat \"$0\" | \"$@\" - hex", in};
  // The command may be more than one word, so each is passed as an argument of its own.
  for (const std::string &word : command_for(dumphex().exe))
    args.push_back(word);
  args.insert(args.end(), options.begin(), options.end());
  return run_executable("/bin/sh", args, in_folder(dir.path()));
}

std::string all_bytes() {
  std::string bytes;
  // An int counter, because one of eight bits would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b)
    bytes += static_cast<char>(b);
  return bytes;
}

TEST(Ascii, TheBytesAsTextAfterTheTokens) {
  const std::string hello = "Hello, world!\n";
  struct Case {
    const char *name;
    std::string bytes;
    std::vector<std::string> options;
    std::string listing;
  };
  // The text column shows 20 to 7E as themselves and a dot for the rest, 7F and the bytes from 80
  // up included. With --exact the missing tokens become blanks, so the column keeps its place: 14
  // bytes take 42 characters and 6 blanks follow, one byte takes 3 and 45 follow.
  const std::vector<Case> cases = {
      {"every byte",
       all_bytes(),
       {},
       "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ; "
       "|................|\r\n"
       "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F ; "
       "|................|\r\n"
       "20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F ; | "
       "!\"#$%&'()*+,-./|\r\n"
       "30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F ; "
       "|0123456789:;<=>?|\r\n"
       "40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F ; "
       "|@ABCDEFGHIJKLMNO|\r\n"
       "50 51 52 53 54 55 56 57 58 59 5A 5B 5C 5D 5E 5F ; "
       "|PQRSTUVWXYZ[\\]^_|\r\n"
       "60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F ; "
       "|`abcdefghijklmno|\r\n"
       "70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F ; "
       "|pqrstuvwxyz{|}~.|\r\n"
       "80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F ; "
       "|................|\r\n"
       "90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F ; "
       "|................|\r\n"
       "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF ; "
       "|................|\r\n"
       "B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 BA BB BC BD BE BF ; "
       "|................|\r\n"
       "C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF ; "
       "|................|\r\n"
       "D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 DA DB DC DD DE DF ; "
       "|................|\r\n"
       "E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF ; "
       "|................|\r\n"
       "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF ; "
       "|................|\r\n"},
      {"a padded last record: its fillers as dots",
       hello,
       {},
       "48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 0A 00 00 "
       "; |Hello, world!...|\r\n"},
      {"a short last line: the column stays",
       "0123456789abcdef" + hello,
       {"--exact"},
       "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 "
       "; |0123456789abcdef|\r\n"
       "48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 0A       "
       "; |Hello, world!.|\r\n"},
      {"one byte",
       "\x7f",
       {"--exact"},
       "7F " + std::string(45, ' ') + "; |.|\r\n"},
      {"with addresses: the label first, none on the end line",
       hello,
       {"--exact", "--addresses", "--origin=100"},
       "/0100: 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 0A       "
       "; |Hello, world!.|\r\n"
       "/010E:\r\n"},
      {"with --lf",
       "0123456789abcdef" + hello,
       {"--lf", "--addresses"},
       "/0000: 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 "
       "; |0123456789abcdef|\n"
       "/0010: 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 0A 00 00 "
       "; |Hello, world!...|\n"
       "/0020:\n"},
      {"an empty input", "", {}, ""},
      {"an empty input with addresses", "", {"--addresses"}, "/0000:\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "bin", c.bytes);
    std::vector<std::string> args = {"-q", "--ascii", "bin", "hex"};
    // The case's options go in front of the fixed ones, so the two names stay last.
    args.insert(args.begin(), c.options.begin(), c.options.end());
    RunResult r = run_in_folder(dir, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_file(dir / "hex"), c.listing);
  }
}

// --lf ends every line with LF alone, the end label's too; the bytes are
// those of CR LF lines.
TEST(Lf, LinesEndWithLfAlone) {
  TempDir dir;
  const std::string bytes = random_bytes(40, 15);
  write_file(dir / "bin", bytes);
  ASSERT_EQ(run_in_folder(dir, {"-q", "--lf", "bin", "hex"}).status, 0);
  EXPECT_EQ(read_file(dir / "hex"), reference_dump(bytes, {"\n"}));
  // 20 bytes give one full line and one of four tokens. --exact leaves out the fillers, so the end
  // label is 0x14 and not 0x20, and without a text column the short line gets no extra blanks.
  write_file(dir / "bin", "ABCDEFGHIJKLMNOPQRST");
  ASSERT_EQ(
      run_in_folder(dir, {"-q", "--lf", "--exact", "--addresses", "bin", "hex"})
          .status,
      0);
  EXPECT_EQ(read_file(dir / "hex"),
            "/0000: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 \n"
            "/0010: 51 52 53 54 \n"
            "/0014:\n");
}

// --skip and --length: the part of the input dumped, from a file (which is
// positioned) and from a pipe (which is read through), the same.
TEST(PartOfTheInput, SkipAndLengthOnAFileAndOnAPipe) {
  const std::string bytes = random_bytes(0x5000, 16);
  struct Case {
    std::vector<std::string> options;
    std::size_t first, size;
  };
  const std::vector<Case> cases = {
      {{"--skip=16"}, 16, 0x5000 - 16},
      {{"--skip=0x4000", "--length=0x100"}, 0x4000, 0x100},
      {{"--skip=1K", "--length=0x1k"}, 1024, 1024},
      {{"--skip=3", "--length=20"}, 3, 20},
      {{"--skip=0x4FF8"}, 0x4FF8, 8},
      {{"--length=1M"}, 0, 0x5000},
      {{"--skip=0", "--length=0"}, 0, 0},
      {{"--skip=0x5000"}, 0x5000, 0},
      {{"--skip=1G", "--length=16"}, 0x5000, 0},
      {{"--skip=18446744073709551615"}, 0x5000, 0},
  };
  for (bool pipe : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE((pipe ? "pipe " : "file ") +
                   testing::PrintToString(c.options));
      TempDir dir;
      write_file(dir / "bin", bytes);
      std::vector<std::string> args = c.options;
      args.push_back("-q");
      RunResult r = pipe ? dump_pipe(dir, "bin", args) : [&] {
        args.insert(args.end(), {"bin", "hex"});
        return run_in_folder(dir, args);
      }();
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_TRUE(read_file(dir / "hex") ==
                  reference_dump(bytes.substr(c.first, c.size)));
    }
  }
}

// The addresses of a part are its bytes' offsets in the input, unless an
// origin is given; --exact and the end label apply to the part.
TEST(PartOfTheInput, AddressesAreOffsetsInTheInput) {
  const std::string bytes = random_bytes(0x5000, 17);
  struct Case {
    std::vector<std::string> options;
    std::string first, end; // the first line's label, the last line
  };
  const std::vector<Case> cases = {
      {{"--skip=0x4000", "--length=0x100"}, "/4000: ", "/4100:"},
      {{"--skip=0x4000", "--length=0x100", "--origin=100"},
       "/0100: ",
       "/0200:"},
      {{"--skip=3", "--length=17"}, "/0003: ", "/0023:"},
      {{"--skip=3", "--length=17", "--exact"}, "/0003: ", "/0014:"},
      {{"--skip=0x6000"}, "", "/6000:"}, // past the end: where it would be
      {{"--skip=0x6000", "--origin=100"}, "", "/0100:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    TempDir dir;
    write_file(dir / "bin", bytes);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-q", "--addresses", "bin", "hex"});
    ASSERT_EQ(run_in_folder(dir, args).status, 0);
    std::string listing = read_file(dir / "hex");
    EXPECT_TRUE(listing.starts_with(c.first.empty() ? c.end : c.first))
        << listing.substr(0, 20);
    EXPECT_TRUE(listing.ends_with(c.end + "\r\n"));
  }
}

// --skip=-N: the last N bytes of an input that can seek, or all of it;
// the addresses are the bytes' offsets in the input, also on standard input
// left where the caller left it, counted from there as --skip=N counts.
TEST(PartOfTheInput, ASkipFromTheEnd) {
  const std::string bytes = random_bytes(0x5000, 22);
  struct Case {
    std::vector<std::string> options;
    std::size_t first, size;
    const char *script; // how the input reaches "$@"
  };
  const char *file = "\"$@\" bin hex";
  // Standard input 0x100 bytes into the file.
  const char *placed =
      "(dd bs=256 count=1 of=/dev/null 2>/dev/null; \"$@\" - hex) <bin";
  const std::vector<Case> cases = {
      {{"--skip=-16"}, 0x4FF0, 16, file},
      {{"--skip=-1K"}, 0x5000 - 1024, 1024, file},
      {{"--skip=-20"}, 0x5000 - 20, 20, file},
      {{"--skip=-0x10", "--length=8"}, 0x4FF0, 8, file},
      {{"--skip=-0x6000"}, 0, 0x5000, file}, // more than the file: all of it
      {{"--skip=-0"}, 0x5000, 0, file},
      {{"--sk", "-16"}, 0x4FF0, 16, file},
      {{"--skip=-16"}, 0x4FF0, 16, placed},
      {{"--skip=-1M"}, 0x100, 0x4F00, placed}, // all that is left
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options) + " " + c.script);
    TempDir dir;
    write_file(dir / "bin", bytes);
    for (bool addresses : {false, true}) {
      std::vector<std::string> args = {"-c", c.script, "sh"};
      for (const std::string &word : command_for(dumphex().exe))
        args.push_back(word);
      args.push_back("-q");
      if (addresses) args.insert(args.end(), {"--addresses", "--exact"});
      args.insert(args.end(), c.options.begin(), c.options.end());
      RunResult r = run_executable("/bin/sh", args, in_folder(dir.path()));
      ASSERT_EQ(r.status, 0) << r.errors;
      const std::string listing = read_file(dir / "hex");
      if (!addresses) {
        EXPECT_TRUE(listing == reference_dump(bytes.substr(c.first, c.size)));
        continue;
      }
      // The offset from where the input stood.
      const std::size_t stood = c.script == placed ? 0x100 : 0;
      char label[16];
      std::snprintf(label, sizeof label, "/%04zX:", c.first - stood);
      EXPECT_TRUE(listing.starts_with(label)) << listing.substr(0, 20);
      std::snprintf(label, sizeof label, "/%04zX:", c.first - stood + c.size);
      EXPECT_TRUE(listing.ends_with(std::string(label) + "\r\n"));
    }
  }
}

// A block device is positioned as a file is: its last bytes, at their
// offsets, the labels as wide as its size.
TEST(PartOfTheInput, ASkipFromTheEndOfABlockDevice) {
  std::string device;
  long long size = 0;
  for (const char *name : {"vda", "sda", "nvme0n1", "xvda", "hda", "mmcblk0",
                           "loop0", "loop1", "zram0"}) {
    int fd = open(("/dev/" + std::string(name)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    off_t end = fstat(fd, &st) == 0 && S_ISBLK(st.st_mode)
                    ? lseek(fd, 0, SEEK_END)
                    : -1;
    close(fd);
    if (end >= 16) {
      device = "/dev/" + std::string(name);
      size = end;
      break;
    }
  }
  if (device.empty())
    GTEST_SKIP() << "no block device of 16 bytes or more to read here";
  int fd = open(device.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string last(16, '\0');
  ASSERT_EQ(pread(fd, last.data(), 16, size - 16), 16);
  close(fd);
  TempDir dir;
  RunResult r = run_in_folder(
      dir, {"-q", "--skip=-16", "--addresses", "--exact", device, "hex"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const auto bits =
      static_cast<int>(std::bit_width(static_cast<unsigned long long>(size)));
  const int digits = std::max(4, (bits + 3) / 4);
  char first[24], end[24];
  std::snprintf(first, sizeof first, "/%0*llX: ", digits, size - 16);
  std::snprintf(end, sizeof end, "/%0*llX:", digits, size);
  EXPECT_EQ(read_file(dir / "hex"),
            first + reference_dump(last).substr(0, 48) + "\r\n" + end + "\r\n");
}

// An input that cannot seek has no end to count from: refused before the
// output is made, status 2 and a line on standard error; the screen shows
// the announcement and nothing after it.
TEST(PartOfTheInput, ASkipFromTheEndNeedsAnInputThatCanSeek) {
  struct Case {
    const char *name;
    const char *script; // how the input reaches "$@"
  };
  const std::vector<Case> cases = {
      {"a pipe", "cat bin | \"$@\" - hex"},
      {"a FIFO", "mkfifo f && { cat bin >f & } && \"$@\" f hex"},
      {"a /proc file that lseek cannot end", "\"$@\" /proc/version hex"},
      // The shell's, which an emulator of the program does not stand in
      // for, as it does for the program's own.
      {"a /proc file whose end lseek gives at 0",
       "ln -s /proc/$$/cmdline c && \"$@\" c hex"},
      {"/dev/zero", "\"$@\" /dev/zero hex"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (bool quiet : {false, true}) {
      TempDir dir;
      write_file(dir / "bin", random_bytes(100, 23));
      std::vector<std::string> args = {"-c", c.script, "sh"};
      for (const std::string &word : command_for(dumphex().exe))
        args.push_back(word);
      if (quiet) args.push_back("-q");
      args.push_back("--skip=-16");
      RunResult r = run_executable("/bin/sh", args, in_folder(dir.path()));
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.errors, "dumphex: --skip=-16 needs an input that can seek\n");
      EXPECT_FALSE(file_exists(dir / "hex"));
      if (quiet) {
        EXPECT_EQ(r.screen, "");
      } else {
        std::string in = c.script;
        in = in.substr(in.find("\" ") + 2);
        in = in.substr(0, in.find(' '));
        EXPECT_EQ(r.screen, announced(dumphex(), in, "hex"));
      }
    }
  }
  // A terminal, the value as given.
  TempDir dir;
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  RunResult r =
      run_on_terminal(dumphex().exe, {"-q", "--skip=-1k", "-", "hex"}, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.screen, "dumphex: --skip=-1k needs an input that can seek\n");
  EXPECT_FALSE(file_exists(dir / "hex"));
}

// No read goes past the part: an input shared with the next reader, a file
// or a pipe, is left where the part ends.
TEST(PartOfTheInput, ASharedInputKeepsItsPlace) {
  const std::string bytes = random_bytes(200000, 18);
  struct Case {
    const char *script;
    std::size_t first, size; // the part
  };
  const std::vector<Case> cases = {
      {"(\"$@\" --skip=3 --length=16 - hex; cat >rest) <bin", 3, 16},
      {"cat bin | (\"$@\" --skip=70000 --length=20 - hex; cat >rest)", 70000,
       20},
      {"(\"$@\" --skip=150000 --length=0 - hex; cat >rest) <bin", 150000, 0},
      {"cat bin | (\"$@\" --length=0 - hex; cat >rest)", 0, 0},
      {"(\"$@\" --skip=300000 - hex; cat >rest) <bin", 200000, 0},
      {"cat bin | (\"$@\" --skip=300000 - hex; cat >rest)", 200000, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    write_file(dir / "bin", bytes);
    std::vector<std::string> args = {"-c", c.script, "sh"};
    for (const std::string &word : command_for(dumphex().exe))
      args.push_back(word);
    args.push_back("-q");
    RunResult r = run_executable("/bin/sh", args, in_folder(dir.path()));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_file(dir / "hex"),
              reference_dump(bytes.substr(c.first, c.size)));
    EXPECT_TRUE(read_file(dir / "rest") == bytes.substr(c.first + c.size));
  }
}

// A value of --skip or --length that is no count, and an abbreviation the
// options make ambiguous, are usage errors, as the others are.
TEST(DumpOptions, UsageErrors) {
  const std::string rule =
      "': a decimal or 0x number that fits 64 bits, with K, M or G";
  // A skip may count from the end; a length may not.
  const std::string skip_rule = rule + "; a - before it counts from the end";
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{"--skip=1x", "in", "out"}, "invalid skip '1x" + skip_rule},
      {{"--skip=", "in", "out"}, "invalid skip '" + skip_rule},
      {{"--skip=--1", "in", "out"}, "invalid skip '--1" + skip_rule},
      {{"--skip=-", "in", "out"}, "invalid skip '-" + skip_rule},
      {{"--skip=-0x", "in", "out"}, "invalid skip '-0x" + skip_rule},
      {{"--skip=+1", "in", "out"}, "invalid skip '+1" + skip_rule},
      {{"--skip=0x", "in", "out"}, "invalid skip '0x" + skip_rule},
      {{"--skip=1KB", "in", "out"}, "invalid skip '1KB" + skip_rule},
      {{"--skip=17179869184G", "in", "out"},
       "invalid skip '17179869184G" + skip_rule},
      {{"--skip=-17179869184G", "in", "out"},
       "invalid skip '-17179869184G" + skip_rule},
      {{"--length=-16", "in", "out"}, "invalid length '-16" + rule},
      {{"--length=18446744073709551616", "in", "out"},
       "invalid length '18446744073709551616" + rule},
      {{"--length=0x10000000000000000", "in", "out"},
       "invalid length '0x10000000000000000" + rule},
      {{"--length=1\x1b[2J", "in", "out"}, "invalid length '1?[2J" + rule},
      {{"in", "--skip"}, "option '--skip' needs a value"},
      // The options that cannot go together, the first problem told.
      {{"--anchored", "--addresses", "in", "out"},
       "options '--anchored' and '--addresses' are mutually exclusive"},
      {{"--anchored", "--origin=100", "in", "out"},
       "option '--origin' needs '--addresses'"},
      {{"--diff=in", "--anchored", "in", "out"},
       "options '--anchored' and '--diff' are mutually exclusive"},
      {{"--diff=in", "--skip=0", "in", "out"},
       "options '--diff' and '--skip' are mutually exclusive"},
      {{"--length=1", "--diff", "in", "in", "out"},
       "options '--diff' and '--length' are mutually exclusive"},
      {{"--diff=-", "-", "out"}, "the old and the new file cannot both be '-'"},
      {{"in", "out", "--diff"}, "option '--diff' needs a value"},
      {{"--ascii=yes", "in", "out"}, "option '--ascii' takes no value"},
      {{"--lf=1", "in", "out"}, "option '--lf' takes no value"},
      {{"--a", "in", "out"},
       "option '--a' is ambiguous; possibilities: '--addresses' '--ascii' "
       "'--anchored'"},
      {{"--l=5", "in", "out"},
       "option '--l=5' is ambiguous; possibilities: '--length' '--lf'"},
      // Every name of the table, past the sixteen pieces a line once held.
      {{"--=x", "in", "out"},
       "option '--=x' is ambiguous; possibilities: '--quiet' '--help' "
       "'--version' '--exact' '--addresses' '--origin' '--ascii' '--skip' "
       "'--length' '--lf' '--buffered' '--anchored' '--diff' '--from'"},
      // An image is listed whole, at its own addresses.
      {{"--from=ihex", "--skip=16", "in", "out"},
       "option '--skip' does not go with '--from': an image is listed "
       "whole, at its own addresses"},
      {{"--length=1", "--from=srec", "in", "out"},
       "option '--length' does not go with '--from': an image is listed "
       "whole, at its own addresses"},
      {{"--from=ihex", "--addresses", "--origin=100", "in", "out"},
       "option '--origin' does not go with '--from': an image is listed "
       "whole, at its own addresses"},
      {{"--from=ihex", "--anchored", "in", "out"},
       "option '--anchored' does not go with '--from': an image is listed "
       "whole, at its own addresses"},
      {{"--diff=old", "--from=srec", "in", "out"},
       "option '--diff' does not go with '--from': an image is listed "
       "whole, at its own addresses"},
      {{"--from=elf", "in", "out"}, "invalid format 'elf': ihex or srec"},
      {{"--as", "--a", "in"},
       "option '--a' is ambiguous; possibilities: "
       "'--addresses' '--ascii' '--anchored'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.problem);
    for (bool quiet : {false, true}) {
      TempDir dir;
      write_file(dir / "in", "x");
      std::vector<std::string> args = c.args;
      if (quiet) args.insert(args.begin(), "-q");
      RunResult r = run_in_folder(dir, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.errors, "dumphex: " + c.problem + "\n");
      EXPECT_EQ(r.screen, quiet ? "" : usage_screen(dumphex()));
      EXPECT_FALSE(file_exists(dir / "out"));
    }
  }
  // Abbreviations of one option each still work.
  TempDir dir;
  write_file(dir / "in", "AB");
  ASSERT_EQ(run_in_folder(dir, {"-q", "--as", "--ad", "--le", "1", "--lf",
                                "--ex", "in", "out"})
                .status,
            0);
  EXPECT_EQ(read_file(dir / "out"),
            "/0000: 41 " + std::string(45, ' ') + "; |A|\n/0001:\n");
}

// A listing made with every new option packs back as it stands, its text
// column a comment after the bytes and its addresses checked, to the bytes
// of the part; cut of its text column it is the listing dumped without
// --ascii.
TEST(PartOfTheInput, AListingWithEveryNewOptionPacksBackToThePart) {
  const std::string bytes = random_bytes(0x3000, 19);
  TempDir dir;
  write_file(dir / "bin", bytes);
  const std::vector<std::string> options = {
      "-q",          "--addresses",     "--exact", "--lf",
      "--skip=0x13", "--length=0x1005", "bin"};
  std::vector<std::string> with_text = options;
  with_text.insert(with_text.end(), {"--ascii", "text.hex"});
  std::vector<std::string> without = options;
  without.push_back("whole.hex");
  ASSERT_EQ(run_in_folder(dir, with_text).status, 0);
  ASSERT_EQ(run_in_folder(dir, without).status, 0);
  const std::string text = read_file(dir / "text.hex");
  const std::string whole = read_file(dir / "whole.hex");
  // Line by line: the line without --ascii, then blanks up to the column.
  std::string cut;
  std::size_t lines = 0;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1, ++lines) {
    end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    std::size_t column = line.find(';');
    if (column != std::string::npos) {
      EXPECT_EQ(column, 55u) << line; // after "/XXXX: " and 16 tokens
      line.erase(line.find_last_not_of(' ', column - 1) + 2);
    }
    cut += line + "\n";
  }
  EXPECT_EQ(lines, 0x1005 / 16 + 2);
  EXPECT_TRUE(cut == whole);
  RunResult r = run_executable(
      packhex().exe,
      {"-q", "--check-addresses", "--origin=13", "text.hex", "back"},
      in_folder(dir.path()));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(read_file(dir / "back") == bytes.substr(0x13, 0x1005));
}

// The git recipe of the manual, as it stands in a configuration file:
// the diff of a binary file with a blank in its name shows the changed
// line, and the file is left as it was.
TEST(Git, ADiffOfABinaryFileThroughDumphex) {
  if (std::system("command -v git >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no git here to diff with (Debian: git)";
  TempDir dir;
  // dumphex on the PATH, as the recipe expects it.
  std::string wrapper = "#!/bin/sh\nexec";
  for (const std::string &word : command_for(dumphex().exe))
    wrapper += " '" + word + "'";
  write_file(dir / "dumphex", wrapper + " \"$@\"\n");
  chmod((dir / "dumphex").c_str(), 0755);
  // The text lies at 0x4000, which is the 16384 that dd seeks to in the script; the rest is zeros,
  // so a single line of the listing differs.
  std::string rom(0x8000, '\0');
  rom.replace(0x4000, 5, "Hello");
  write_file(dir / "game rom.bin", rom);
  // HOME and GIT_CONFIG_NOSYSTEM keep the user's and the system's git settings out. The quoted
  // 'EOF' writes $0 literally into the configuration; git adds the file's name after the command,
  // where sh takes it as $0, and the inner quotes hold its blank together. conv=notrunc keeps dd
  // from cutting the file after one byte. The grep wants a slash right after the sign, which drops
  // the diff's --- and +++ headers.
  const std::string script =
      "export HOME=\"$PWD\" GIT_CONFIG_NOSYSTEM=1 PATH=\"$PWD:$PATH\"\n"
      "git init -q repo && cd repo && mv '../game rom.bin' . &&\n"
      "git config user.name t && git config user.email t@example.org &&\n"
      "cat >>.git/config <<'EOF'\n"
      "[diff \"hex\"]\n"
      "    textconv = sh -c 'dumphex -q --addresses --ascii --lf \\\"$0\\\" "
      "-'\n"
      "EOF\n"
      "echo '*.bin diff=hex' >.gitattributes && git add . &&\n"
      "git commit -qm rom && printf J | dd of='game rom.bin' bs=1 seek=16384 "
      "conv=notrunc 2>/dev/null &&\n"
      "git diff --check && git diff | grep '^[-+]/' &&\n"
      "cmp -s 'game rom.bin' ../changed.bin\n";
  // Makes the same change as dd in the script, giving cmp the expected file; it has to be written
  // before the script runs.
  rom[0x4000] = 'J';
  write_file(dir / "changed.bin", rom);
  RunResult r =
      run_executable("/bin/sh", {"-c", script}, in_folder(dir.path()));
  // The script's last chain of && ends in cmp, so 0 means that the commit, the diffs and the
  // comparison all succeeded.
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.screen, "-/4000: 48 65 6C 6C 6F 00 00 00 00 00 00 00 00 00 00 00 "
                      "; |Hello...........|\n"
                      "+/4000: 4A 65 6C 6C 6F 00 00 00 00 00 00 00 00 00 00 00 "
                      "; |Jello...........|\n");
}

} // namespace
