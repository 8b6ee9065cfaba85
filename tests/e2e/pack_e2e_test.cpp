// packhex through the executable: the listings it accepts, the first invalid
// token, block output with its marks, round trips and the break key.
#include "screen.h"
#include "test_support.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string dump_lines(int count, unsigned seed = 7) {
  return reference_dump(
      random_bytes(16 * static_cast<std::size_t>(count), seed));
}

std::string bytes_of_dump_lines(int count, unsigned seed = 7) {
  return random_bytes(16 * static_cast<std::size_t>(count), seed);
}

RunResult pack(const TempDir &dir, const std::string &in,
               const std::string &out, RunOptions options = {}) {
  options.cwd = dir.path();
  return run_executable(packhex().exe, {in, out}, options);
}

std::string sixteen_tokens() {
  return "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ";
}

std::string many_comment_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "; line\r\n";
  return s;
}

struct ListingCase {
  const char *name;
  std::string listing;
  std::string bytes;  // the output file afterwards
  std::string screen; // after "Трансляция"
  int status;
};

std::string invalid(long long line) {
  return invalid_input_message(line);
}

const std::vector<ListingCase> &listing_cases() {
  static const std::vector<ListingCase> cases = {
      {"a dump line", sixteen_tokens() + "\r\n",
       std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d"
                   "\x0e\x0f",
                   16),
       "T", 0},
      {"either case and leading zeros", "ff FF 0ff 00000041\r\n",
       "\xff\xff\xff\x41", "T", 0},
      {"a comment, then an invalid token", "; comment\r\n4Z\r\n", "",
       invalid(2), 1},
      {"a label token", "/0100: 41 42\r\n", "AB", "T", 0},
      {"32 dump lines", dump_lines(32), bytes_of_dump_lines(32), "T", 0},
      {"33 dump lines", dump_lines(33), bytes_of_dump_lines(33), "TT", 0},
      {"40 dump lines and a comment last", dump_lines(40) + "; end\r\n",
       bytes_of_dump_lines(40), "TT", 0},
      {"an invalid token on line 40", dump_lines(39) + "G1\r\n",
       bytes_of_dump_lines(32), "T" + invalid(40), 1},
      {"only comment lines", many_comment_lines(3), "", "T", 0},
      {"an empty file", "", "", "T", 0},
      {"the end mark first",
       "\x1a"
       "41\r\n",
       "", "T", 0},
      // The end mark right after the line end that fills a block: one
      // block, one mark, and no empty line after it.
      {"32 dump lines, then the end mark", dump_lines(32) + "\x1a" + "41\r\n",
       bytes_of_dump_lines(32), "T", 0},
      {"bytes 00 0D 0A 1A", "00 0D 0A 1A\r\n", std::string("\0\r\n\x1a", 4),
       "T", 0},
      {"blanks after the last token", "41 42  \r\n", "AB", "T", 0},
      {"a tab after the last token", "41\t\r\n", "A", "T", 0},
      {"a line of one digit", "7\r\n", "\x07", "T", 0},
      {"one digit and a blank", "7 \r\n", "\x07", "T", 0},
      {"a line of one letter", "Z\r\n", "", invalid(1), 1},
      {"a label alone", "/0100:\r\n41\r\n", "A", "T", 0},
      {"a label and blanks", "/0100:  \r\n41\r\n", "A", "T", 0},
      {"a comment after the bytes", "41 ;x\r\n42\r\n", "AB", "T", 0},
      {"a slash later on the line", "41 /x\r\n", "", invalid(1), 1},
      {"comment lines of either mark", "  ; word\r\n#41 42\r\n43\r\n", "C", "T",
       0},
      {"a value of 256", "41\r\n100\r\n", "", invalid(2), 1},
      {"a value past 32767", "8000\r\n", "", invalid(1), 1},
      {"five digits", "10000\r\n", "", invalid(1), 1},
      {"a Cyrillic letter", "4\xd0\x90\r\n", "", invalid(1), 1},
      {"1G", "1G\r\n", "", invalid(1), 1},
      {"empty lines and blank lines", "\r\n \t \r\n41\r\n\r\n", "A", "T", 0},
      {"10 dump lines and an empty last line", dump_lines(10) + "\r\n",
       bytes_of_dump_lines(10), "T", 0},
      {"lines of 100 one-digit tokens",
       [] {
         std::string s;
         for (int l = 0; l < 10; ++l) {
           for (int t = 0; t < 100; ++t)
             s += "5 ";
           s += "\r\n";
         }
         return s;
       }(),
       std::string(1000, '\x05'), "TT", 0},
      {"line numbers past 32767", many_comment_lines(40000) + "G\r\n", "",
       invalid(40001), 1},
      {"a line longer than 255 characters",
       std::string(300, ' ') + "41 " + std::string(200, '0') + "42\r\n", "AB",
       "T", 0},
  };
  return cases;
}

void check_listings(const std::vector<ListingCase> &cases) {
  for (const ListingCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "in", c.listing);
    RunResult r = pack(dir, "in", "out");
    EXPECT_EQ(r.screen, announced(packhex(), "in", "out") + c.screen);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(read_file(dir / "out") == c.bytes);
  }
}

TEST(Pack, ListingsAndWhatTheyGive) {
  check_listings(listing_cases());
}

// A token after the first that begins with ";" starts a comment that runs
// to the line's end; the line's tokens before it give their bytes, and a
// bad one among them is reported at its column.
TEST(Pack, ACommentAfterTheBytes) {
  struct Case {
    const char *name;
    std::string listing, bytes;
    std::string errors; // none: a pass
  };
  auto bad = [](int line, int column, const char *token) {
    return "in:" + std::to_string(line) + ":" + std::to_string(column) +
           ": error: invalid token \"" + token + "\": not a hex digit\n";
  };
  const std::vector<Case> cases = {
      {"after one token", "B4 ; mov ah\r\n09\r\n", "\xb4\x09", ""},
      {"after sixteen", sixteen_tokens() + "; |................|\r\n",
       std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"
                   "\x0d\x0e\x0f",
                   16),
       ""},
      {"after blanks that fill out a short line",
       "48 69" + std::string(43, ' ') + "; |Hi|\n", "Hi", ""},
      {"after a label", "/0100: 48 69 ; |Hi|\r\n", "Hi", ""},
      {"after a label alone", "/0100: ; start\r\n41\r\n", "A", ""},
      {"holding what would be invalid", "41 ; 4G 100 /x #\r\n", "A", ""},
      {"a comment mark joined to a token", "41 42;x\r\n", "",
       bad(1, 4, "42;x")},
      {"one token of a comment mark", "41;x\r\n", "", bad(1, 1, "41;x")},
      {"a hash after the first token", "41 #x\r\n", "", bad(1, 4, "#x")},
      {"a slash after the first token", "41 /x ; y\r\n", "", bad(1, 4, "/x")},
      {"a bad token before a comment", "41\r\n42 4G ; x\r\n", "",
       bad(2, 4, "4G")},
      // The end mark ends the data inside this comment as inside a comment
      // line: what follows it is not read.
      {"the end mark inside the comment", "41 ; x\x1a 42\r\nGG\r\n", "A", ""},
      {"the end mark inside a comment line", "41\r\n; x\x1a 42\r\nGG\r\n", "A",
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "in", c.listing);
    for (bool check : {false, true}) {
      std::vector<std::string> args = {"in", "out"};
      if (check) args.insert(args.begin(), "--check-addresses");
      if (check && c.listing.starts_with("/0100"))
        args.insert(args.begin(), "--origin=100");
      RunResult r = run_executable(packhex().exe, args, in_folder(dir.path()));
      EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1);
      EXPECT_EQ(r.errors, c.errors);
      EXPECT_TRUE(read_file(dir / "out") == c.bytes);
      if (!c.errors.empty()) {
        EXPECT_EQ(after_announcement(r.screen),
                  invalid_input_message(c.errors.starts_with("in:2") ? 2 : 1));
      }
    }
  }
}

// Every listing of dumphex --ascii packs, its text column a comment after
// the bytes, to the bytes that were dumped, its addresses checked.
TEST(Pack, AListingWithItsTextColumnPacksBackToTheBytes) {
  TempDir dir;
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    bytes += static_cast<char>(b);
  bytes += "Hello; |world|#/\r\n\x1a" + random_bytes(300, 11);
  write_file(dir / "bin", bytes);
  struct Case {
    std::vector<std::string> options;
    std::string part;
  };
  const std::vector<Case> cases = {
      {{"--exact"}, bytes},
      {{"--exact", "--lf"}, bytes},
      {{"--exact", "--skip=0x23", "--length=0x105"}, bytes.substr(0x23, 0x105)},
      {{"--exact", "--lf", "--skip=7", "--length=1"}, bytes.substr(7, 1)},
      {{"--exact", "--skip=0x1000"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> dump = {"-q", "--addresses", "--ascii"};
    dump.insert(dump.end(), c.options.begin(), c.options.end());
    dump.insert(dump.end(), {"bin", "hex"});
    ASSERT_EQ(run_executable(dumphex().exe, dump, in_folder(dir.path())).status,
              0);
    ASSERT_EQ(read_file(dir / "hex").find("; |") != std::string::npos,
              !c.part.empty());
    std::string origin = "--origin=0";
    for (const std::string &o : c.options)
      if (o.starts_with("--skip=")) origin = "--origin=" + o.substr(7);
    RunResult r = run_executable(
        packhex().exe, {"-q", "--check-addresses", origin, "hex", "back"},
        in_folder(dir.path()));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(read_file(dir / "back") == c.part);
  }
}

TEST(Pack, FileFailuresEndInTheirReport) {
  {
    TempDir dir;
    RunResult r = pack(dir, "in", "out");
    EXPECT_EQ(r.screen,
              announced(packhex(), "in", "out") + error_report_text(53, 210));
    EXPECT_EQ(r.status, 53);
    EXPECT_FALSE(file_exists(dir / "out")); // no output for a missing input
  }
  for (const char *out : {"in", "link"}) {
    SCOPED_TRACE(out);
    TempDir dir;
    write_file(dir / "in", "41\r\n");
    ASSERT_EQ(symlink("in", (dir / "link").c_str()), 0);
    RunResult r = pack(dir, "in", out);
    EXPECT_EQ(r.screen,
              announced(packhex(), "in", out) + error_report_text(75, 220));
    EXPECT_EQ(r.status, 75);
    EXPECT_EQ(read_file(dir / "in"), "41\r\n");
  }
  {
    TempDir dir;
    write_file(dir / "in", "41\r\n");
    write_file(dir / "out", "keep");
    chmod((dir / "out").c_str(), 0444);
    RunResult r = pack(dir, "in", "out", as_nobody());
    EXPECT_EQ(r.status, 75);
    EXPECT_EQ(r.screen,
              announced(packhex(), "in", "out") + error_report_text(75, 220));
    EXPECT_EQ(read_file(dir / "out"), "keep");
  }
  {
    TempDir dir;
    write_file(dir / "in", dump_lines(3));
    RunResult r = pack(dir, "in", "/dev/full");
    EXPECT_EQ(r.screen, announced(packhex(), "in", "/dev/full") +
                            error_report_text(61, 250));
    EXPECT_EQ(r.status, 61);
  }
}

// The same file as input and output is refused for a FIFO too: packhex
// would otherwise wait for ever on its own write end. A character device
// as both, such as /dev/null, is not one file to protect.
TEST(Pack, TheSameFifoAsBothIsRefusedAndDevNullRuns) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "ff").c_str(), 0600), 0);
  int writer = open((dir / "ff").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "41\r\n", 4), 4);
  Child child =
      start_executable(packhex().exe, {"ff", "ff"}, in_folder(dir.path()));
  EXPECT_EQ(wait_at_most(child.pid, 10), 75);
  EXPECT_EQ(read_until(child.stdout_fd, "never"),
            announced(packhex(), "ff", "ff") + error_report_text(75, 220));
  EXPECT_EQ(read_until(child.stderr_fd, "never"),
            "packhex: ff: the output names the input file\n");
  close(child.stdout_fd);
  close(child.stderr_fd);
  close(writer);

  RunResult r = run_executable(packhex().exe, {"/dev/null", "/dev/null"});
  EXPECT_EQ(r.screen, announced(packhex(), "/dev/null", "/dev/null") + "T");
  EXPECT_EQ(r.status, 0);
}

TEST(Pack, AByteOrderMarkAtTheStartIsSkipped) {
  const std::string bom = "\xef\xbb\xbf";
  const std::vector<ListingCase> cases = {
      {"before a comment", bom + "; saved with a BOM\r\n41\r\n", "A", "T", 0},
      {"before data", bom + "41 42\r\n", "AB", "T", 0},
      {"alone", bom, "", "T", 0},
      {"on line 2", "41\r\n" + bom + "42\r\n", "", invalid(2), 1},
      {"twice", bom + bom + "41\r\n", "", invalid(1), 1},
      {"cut short",
       "\xef\xbb"
       "41\r\n",
       "", invalid(1), 1},
  };
  check_listings(cases);
}

TEST(Pack, RoundTripGivesTheInputPaddedTo16) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 100; ++n)
    lengths.push_back(n);
  for (std::size_t n : {4095u, 100000u, 524272u})
    lengths.push_back(n);
  TempDir dir;
  for (std::size_t n : lengths) {
    SCOPED_TRACE(n);
    std::string bytes = random_bytes(n, static_cast<unsigned>(n) + 11);
    write_file(dir / "bin", bytes);
    ASSERT_EQ(
        run_executable(dumphex().exe, {"bin", "hex"}, in_folder(dir.path()))
            .status,
        0);
    ASSERT_EQ(pack(dir, "hex", "back").status, 0);
    EXPECT_TRUE(read_file(dir / "back") == padded_to_16(bytes));
  }
}

TEST(Pack, ALineLargerThanMemoryEndsInError14) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot hold the sanitizer's shadow";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "the address-space limit would hold the emulator too, "
                    "whose buffer for translated code (128 MiB in qemu) is "
                    "over it before the program starts";
  TempDir dir;
  write_file(dir / "in", std::string(48 << 20, '4') + "\r\n");
  RunResult r = pack(dir, "in", "out", with_hook([] {
                       rlimit lim{64 << 20, 64 << 20};
                       setrlimit(RLIMIT_AS, &lim);
                     }));
  EXPECT_EQ(r.screen,
            announced(packhex(), "in", "out") + error_report_text(14, 240));
  EXPECT_EQ(r.errors, "packhex: in: out of memory\n");
  EXPECT_EQ(r.status, 14);
  EXPECT_EQ(read_file(dir / "out"), "");
}

// Memory that runs out at each allocation in turn of a run on one long
// line: error 14 at the place that needed it, first the names (10), then
// the line gathered from its chunks (240), then the room for its bytes
// (245), until no allocation is left to fail; nothing is written before.
TEST(Pack, MemoryThatRunsOutOnALongLineAtEachPlace) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime must be loaded before any other";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "LD_PRELOAD would reach the emulator, not the program";
  TempDir dir;
  std::string line;
  for (int i = 0; i < 1000; ++i)
    line += "5 ";
  write_file(dir / "in", line + "\r\n");
  std::vector<int> places;
  // The start takes three: the spare, the line's reserve, the room for names.
  for (int allowed = 3;; ++allowed) {
    ASSERT_LT(allowed, 100);
    RunResult r = pack(dir, "in", "out", with_hook([allowed] {
                         setenv("LD_PRELOAD", NO_MEMORY_PATH, 1);
                         setenv("HEXPAIR_ALLOCATIONS_AFTER_MAIN",
                                std::to_string(allowed).c_str(), 1);
                       }));
    if (r.status == 0) {
      EXPECT_TRUE(read_file(dir / "out") == std::string(1000, '\x05'));
      break;
    }
    SCOPED_TRACE(allowed);
    ASSERT_EQ(r.status, 14);
    EXPECT_EQ(file_exists(dir / "out") ? read_file(dir / "out") : "", "");
    int place = 0;
    for (int at : {10, 240, 245})
      if (r.screen.ends_with(error_report_text(14, at))) place = at;
    ASSERT_NE(place, 0) << r.screen;
    if (places.empty() || places.back() != place) places.push_back(place);
  }
  EXPECT_EQ(places, (std::vector<int>{10, 240, 245}));
}

TEST(Pack, AnyLineEndGivesTheSameBytes) {
  std::string expected = bytes_of_dump_lines(40) + "A";
  for (std::string end : {"\r\n", "\n", "\r", "\r\n\n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    TempDir dir;
    write_file(dir / "in", "; comment" + end +
                               reference_dump(bytes_of_dump_lines(40), {end}) +
                               "/label 41" + end);
    RunResult r = pack(dir, "in", "out");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(read_file(dir / "out") == expected);
  }
}

// The break key while the listing keeps packhex waiting, before its first
// chunk: the run ends at once, by SIGINT, and the output is not created.
struct WaitCase {
  const char *name;
  bool writer;          // a writer holds the FIFO open and sends nothing
  const char *sleeping; // where packhex then waits, in the kernel
};

TEST(Pack, BreakWhileTheListingKeepsItWaitingEndsAtOnce) {
  const std::vector<WaitCase> cases = {
      {"a FIFO with no writer", false, "wait_for_partner"},
      {"a writer that sends nothing", true, "pipe_read"},
  };
  for (const WaitCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "in").c_str(), 0600), 0);
    int feed = c.writer ? open((dir / "in").c_str(), O_RDWR | O_CLOEXEC) : -1;
    Child child =
        start_executable(packhex().exe, {"in", "out"}, in_folder(dir.path()));
    EXPECT_EQ(read_until(child.stdout_fd, "Трансляция\n"),
              announced(packhex(), "in", "out"));
    EXPECT_TRUE(eventually([&] { return sleeps_in(child.pid, c.sleeping); }));
    kill(child.pid, SIGINT);
    EXPECT_EQ(wait_at_most(child.pid, 10), kKilledBy + SIGINT);
    EXPECT_EQ(read_until(child.stdout_fd, "never"), "");
    EXPECT_EQ(read_until(child.stderr_fd, "never"), "");
    close(child.stdout_fd);
    close(child.stderr_fd);
    if (feed >= 0) close(feed);
    EXPECT_FALSE(file_exists(dir / "out"));
  }
}

// A break (Ctrl+C, SIGTERM or SIGHUP) while a block goes out to a reader
// that goes on reading: the write goes on until the block is whole, and
// the run ends at the mark that would follow it. The output is
// a FIFO of 4 KiB that nobody reads until the signal has been taken, so
// that the write of a block of 6,000 bytes is cut by it: half-way (the
// write returns short), or before its first byte when a block of 4,096
// has filled the FIFO (it fails with EINTR).
struct BlockWriteCase {
  const char *name;
  std::vector<std::size_t> lines; // tokens "41" on each line
  std::string marks;              // shown before the break
};

std::string line_of_tokens(std::size_t count) {
  std::string line;
  for (std::size_t i = 0; i < count; ++i)
    line += "41 ";
  return line + "\r\n";
}

TEST(Pack, BreakDuringABlockWriteLetsTheBlockFinish) {
  const std::vector<BlockWriteCase> cases = {
      {"the write has begun", {6000, 6000}, ""},
      {"the write has not begun", {4096, 6000, 6000}, "T"},
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    for (const BlockWriteCase &c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(sig));
      TempDir dir;
      std::string listing;
      for (std::size_t count : c.lines)
        listing += line_of_tokens(count);
      write_file(dir / "in", listing + "G1\r\n");
      ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
      int drain =
          open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(drain, 0);
      ASSERT_EQ(fcntl(drain, F_SETPIPE_SZ, 4096), 4096);
      Child child =
          start_executable(packhex().exe, {"in", "out"}, in_folder(dir.path()));
      std::string screen =
          read_until(child.stdout_fd, "Трансляция\n" + c.marks);
      EXPECT_TRUE(
          eventually([&] { return sleeps_in(child.pid, "pipe_write"); }));
      // Taken, and back to writing the rest of the block, which the reader
      // now takes.
      auto [taken, output] = signal_and_drain(child.pid, sig, drain);
      EXPECT_TRUE(taken);
      EXPECT_EQ(wait_at_most(child.pid, 10), kKilledBy + sig);
      screen += read_until(child.stdout_fd, "never");
      EXPECT_EQ(screen, announced(packhex(), "in", "out") + c.marks);
      close(child.stdout_fd);
      close(child.stderr_fd);
      std::size_t whole = c.lines[0] + (c.marks.empty() ? 0 : c.lines[1]);
      EXPECT_TRUE(output == std::string(whole, 'A'))
          << output.size() << " bytes";
    }
}

} // namespace
