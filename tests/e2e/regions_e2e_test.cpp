// Bytes at their addresses: regions closed by end labels, the origin from
// the first label, gaps filled with --fill or refused, a gap closed up told
// where labels are names, and --patch into an existing file in place.
#include "screen.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs packhex with the test's folder as working directory, so listings and outputs go by bare
// names such as "in" and "out". The expected messages rely on this: they begin with "in:" and not
// with a full path.
RunResult pack(const TempDir &dir, std::vector<std::string> args) {
  return run_executable(packhex().exe, args, in_folder(dir.path()));
}

// One listing with the result expected of it. Status and standard error are compared for good and
// bad runs alike, so an empty errors field demands silence; bytes are compared only where status
// is 0.
struct RegionCase {
  const char *name;
  std::string listing;
  std::vector<std::string> options;
  int status;
  std::string bytes;  // of a good run
  std::string errors; // standard error, the file named "in"
};

// Each listing with --check-addresses (and more options where given).
TEST(Regions, TheLabelsOfEachListing) {
  // Thirteen zero bytes: three bytes from 0100 reach 0103, and 0110 - 0103 is 000D, the same count
  // the error without --fill reports. The count and character constructor is needed because a
  // literal of NULs would be cut at the first one.
  const std::string gap(0x10 - 3, '\0');
  // A label may jump ahead only straight after an end label, which is an address alone on its line
  // that equals the address reached. After "/0100: 41 42" and "/0102:" a jump to 0110 is a gap;
  // with the byte 43 in between it is a mismatch at 0103. The expected bytes "A\xff\xff" and "B"
  // stand as two literals because a hex escape takes in every hex digit that follows, and B is
  // one.
  const std::vector<RegionCase> cases = {
      {"no gap: bytes go on after an end label",
       "/0100: 41 42\r\n/0102:\r\n43\r\n/0103:\r\n",
       {},
       0,
       "ABC",
       ""},
      {"an end label, then the same address",
       "/0100: 41 42\r\n/0102:\r\n; x\r\n/0102: 43\r\n",
       {},
       0,
       "ABC",
       ""},
      {"a gap without --fill",
       "/0100: 41 42 43\r\n/0103:\r\n\r\n; later\r\n/0110: 44\r\n",
       {},
       1,
       "",
       "in:5:1: error: address label \"/0110:\" leaves a gap of 000D bytes "
       "after 0103; give --fill to fill it\n"},
      {"a gap filled",
       "/0100: 41 42 43\r\n/0103:\r\n/0110: 44\r\n",
       {"--fill=0"},
       0,
       "ABC" + gap + "D",
       ""},
      {"a gap filled with FF",
       "/0000: 41\r\n/0001: ; end\r\n/0003: 42\r\n",
       {"--fill=0xff"},
       0,
       "A\xff\xff"
       "B",
       ""},
      {"going back",
       "/0100: 41 42\r\n/0102:\r\n/0101: 43\r\n",
       {"--fill=0"},
       1,
       "",
       "in:3:1: error: address label \"/0101:\" goes back before 0102\n"},
      {"a slip just before an end label",
       "/0100: 41 42\r\n/0103:\r\n/0110: 44\r\n",
       {"--fill=0"},
       1,
       "",
       "in:2:1: error: address label \"/0103:\" but the line starts at 0102\n"},
      {"a slip just after an end label: a byte came between",
       "/0100: 41 42\r\n/0102:\r\n43\r\n/0110: 44\r\n",
       {"--fill=0"},
       1,
       "",
       "in:4:1: error: address label \"/0110:\" but the line starts at 0103\n"},
      {"a label with bytes does not end a region",
       "/0100: 41 42\r\n/0110: 43\r\n",
       {"--fill=0"},
       1,
       "",
       "in:2:1: error: address label \"/0110:\" but the line starts at 0102\n"},
      {"the first label after a byte: the listing starts at 0",
       "41\r\n/0001: 42\r\n",
       {},
       0,
       "AB",
       ""},
      {"the first label after a byte, and it is not 1",
       "41\r\n/0100: 42\r\n",
       {},
       1,
       "",
       "in:2:1: error: address label \"/0100:\" but the line starts at 0001\n"},
      {"the first label before any byte gives the origin",
       "; header\r\n\r\n/7C00: 41 42\r\n/7C02:\r\n",
       {},
       0,
       "AB",
       ""},
      {"--origin below the first label: a gap from the origin",
       "/0102: 41\r\n",
       {"--origin=100", "--fill=EE"},
       0,
       "\xee\xee"
       "A",
       ""},
      {"--origin below the first label, without --fill",
       "/0102: 41\r\n",
       {"--origin=100"},
       1,
       "",
       "in:1:1: error: address label \"/0102:\" leaves a gap of 0002 bytes "
       "after 0100; give --fill to fill it\n"},
      {"--origin above the first label",
       "/0102: 41\r\n",
       {"--origin=103", "--fill=0"},
       1,
       "",
       "in:1:1: error: address label \"/0102:\" goes back before 0103\n"},
      {"a name does not end a region",
       "/0100: 41\r\n/start:\r\n/0110: 42\r\n",
       {"--fill=0"},
       1,
       "",
       "in:3:1: error: address label \"/0110:\" but the line starts at 0101\n"},
  };
  for (const RegionCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "in", c.listing);
    std::vector<std::string> args = {"-q", "--check-addresses"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The first round only repeats an option already in args, so it is the plain run; the second
    // adds --buffered. Both must give the same status, messages and bytes.
    for (const char *buffered : {"--check-addresses", "--buffered"}) {
      std::vector<std::string> run = args;
      run.insert(run.end(), {buffered, "in", "out"});
      RunResult r = pack(dir, run);
      EXPECT_EQ(r.status, c.status) << buffered;
      EXPECT_EQ(r.errors, c.errors) << buffered;
      if (c.status == 0) {
        // Compared inside EXPECT_TRUE so that a mismatch does not print binary bytes into the test
        // log.
        EXPECT_TRUE(read_file(dir / "out") == c.bytes) << buffered;
      }
    }
  }
}

// A boot sector: its code, its end label and the signature at 01FE, packed
// with --fill; the gap's blocks are blocks as any, a mark each.
TEST(Regions, ABootSectorWithFill) {
  TempDir dir;
  write_file(dir / "boot.hex",
             "B4 09 BA 0D 01 CD 21 CD 20 ; the code\r\n"
             "/0009:\r\n"
             "/01FE: 55 AA               ; the signature\r\n");
  RunResult r = pack(dir, {"--fill=00", "boot.hex", "boot.bin"});
  EXPECT_EQ(r.status, 0) << r.errors;
  // The file is 0x200 bytes, 512 in all, and shows a single mark; -q is left out of this run
  // because the screen is what is looked at.
  EXPECT_EQ(after_announcement(r.screen), "T");
  // Nine bytes, which is why the end label in the listing is /0009:. The fill is then 0x1FE - 9 =
  // 501 bytes, and with the two of the signature the file comes to 512.
  const std::string code("\xB4\x09\xBA\x0D\x01\xCD\x21\xCD\x20", 9);
  EXPECT_TRUE(read_file(dir / "boot.bin") ==
              code + std::string(0x1FE - 9, '\0') + "\x55\xAA");
  // A gap of three blocks and the byte after it: the blocks of the gap
  // each have their mark.
  write_file(dir / "long.hex", "41\r\n/0001:\r\n/0600: 42\r\n");
  r = pack(dir, {"--fill=00", "long.hex", "long.bin"});
  // The byte 41 and the fill up to 0600 make 1536 bytes, three blocks of 512, and the byte 42
  // begins a fourth: four marks.
  EXPECT_EQ(after_announcement(r.screen), "TTTT");
  EXPECT_EQ(read_file(dir / "long.bin").size(), 0x601u);
}

// Without the options labels are names and the listing packs as today, but
// a higher label after an end label is told once on standard error.
TEST(Regions, AGapClosedUpIsToldOnce) {
  TempDir dir;
  write_file(dir / "in", "B4 09 BA\r\n/0003:\r\n/01FE: 55 AA\r\n/0200:\r\n"
                         "/0300: 41\r\n");
  // 01FE - 0003 is 01FB. The listing has a second gap, from 0200 to 0300, and the exact comparison
  // below fails if that one is told too.
  const std::string warning =
      "in:3:1: warning: address label \"/01FE:\" leaves a gap of 01FB bytes "
      "after 0003, closed up here; give --fill to fill it\n";
  for (const char *buffered : {"-q", "--buffered"}) {
    RunResult r = pack(dir, {"-q", buffered, "in", "out"});
    EXPECT_EQ(r.status, 0);
    // The warning comes through although -q is given, and it leaves the status at 0.
    EXPECT_EQ(r.errors, warning);
    // The last A is a literal of its own, since "\xAAA" would be read as one escape too large for
    // a char.
    EXPECT_TRUE(read_file(dir / "out") == "\xB4\x09\xBA\x55\xAA"
                                          "A");
  }
  // After labelled lines, which pass in a run where no label is judged,
  // the end label is still seen, and the gap after it told.
  write_file(dir / "labelled", "/0000: B4 09\r\n/0002: BA\r\n/0003:\r\n"
                               "/01FE: 55 AA\r\n/0200:\r\n");
  for (const char *buffered : {"-q", "--buffered"}) {
    RunResult r = pack(dir, {"-q", buffered, "labelled", "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "labelled:4:1: warning: address label \"/01FE:\" "
                        "leaves a gap of 01FB bytes after 0003, closed up "
                        "here; give --fill to fill it\n");
    EXPECT_TRUE(read_file(dir / "out") == "\xB4\x09\xBA\x55\xAA");
  }
  // The screen as without the gap; a lower or equal label says nothing.
  RunResult r = pack(dir, {"in", "out"});
  // Six bytes are written, so one mark: a gap closed up adds none, while a filled one counts
  // towards the blocks.
  EXPECT_EQ(after_announcement(r.screen), "T");
  write_file(dir / "in",
             "/0100: 41\r\n/0101:\r\n/0080: 42\r\n/0081:\r\n/0081: 43\r\n");
  // Going back from 0101 to 0080 passes here without a word, where a run with --check-addresses
  // makes such a step an error.
  EXPECT_EQ(pack(dir, {"-q", "in", "out"}).errors, "");
}

// Faults in the options end with status 2, apart from the 1 that a faulty listing gives, and they
// must be found before any output is made.
TEST(Regions, UsageErrors) {
  TempDir dir;
  write_file(dir / "in", "41\r\n");
  // The value of --fill is hex, so 100 would be 256 and does not fit one byte.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--fill=100", "in", "out"},
       "packhex: invalid fill '100': one byte in hex digits, with 0x or "
       "without\n"},
      {{"--fill=", "in", "out"},
       "packhex: invalid fill '': one byte in hex digits, with 0x or "
       "without\n"},
      {{"--fill=00", "--patch", "in", "out"},
       "packhex: option '--fill' does not go with '--patch': a patch keeps "
       "the bytes of the file in its gaps\n"},
      {{"--origin=100", "in", "out"},
       "packhex: option '--origin' needs '--check-addresses'\n"},
  };
  for (const auto &[args, errors] : cases) {
    std::vector<std::string> quiet = {"-q"};
    quiet.insert(quiet.end(), args.begin(), args.end());
    RunResult r = pack(dir, quiet);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, errors);
    // The folder is shared by all the cases, so a file left by one would fail those after it too.
    // The good run below has to stay last for the same reason: it writes "out".
    EXPECT_FALSE(file_exists(dir / "out"));
  }
  // --origin goes with --fill and with --patch, which imply the check.
  EXPECT_EQ(pack(dir, {"-q", "--origin=0", "--fill=00", "in", "out"}).status,
            0);
}

// One patch of a ten-byte target. Unlike RegionCase, the file is compared after failed runs as
// well, since a refused listing must leave it as it was.
struct PatchCase {
  const char *name;
  std::string listing;
  std::vector<std::string> options;
  int status;
  std::string target; // the file after, from "0123456789" before
  std::string screen; // after the announcement
  std::string errors;
};

TEST(Patch, BytesAtTheirOffsetsInPlace) {
  // A label is an offset into the target, less --origin where given: /0102: with --origin=100 is
  // offset 2. The target ends at 000A, so /000A: appends, while /000B: is refused unless an
  // earlier region has already written 000A and moved the end. Regions with a gap between them get
  // a mark each, adjoining ones share one. Where a later line is at fault, the valid byte before
  // it must not show in the target either.
  const std::vector<PatchCase> cases = {
      {"one byte", "/0004: 41\r\n", {}, 0, "0123A56789", "T", ""},
      {"two regions, the gap kept",
       "/0001: 41 42\r\n/0003:\r\n/0008: 43\r\n",
       {},
       0,
       "0AB34567C9",
       "TT",
       ""},
      {"bytes before any label at 0", "41\r\n", {}, 0, "A123456789", "T", ""},
      {"across the end",
       "/0008: 41 42 43 44\r\n",
       {},
       0,
       "01234567ABCD",
       "T",
       ""},
      {"at the end", "/000A: 41\r\n", {}, 0, "0123456789A", "T", ""},
      {"a region extends the file for the next",
       "/000A: 41\r\n/000B:\r\n/000B: 42\r\n",
       {},
       0,
       "0123456789AB",
       "T",
       ""},
      {"past the end",
       "/0004: 41\r\n/0005:\r\n/000B: 42\r\n",
       {},
       1,
       "0123456789",
       invalid_input_message(3),
       "in:3:1: error: address label \"/000B:\" starts past the end of the "
       "target at 000A\n"},
      {"with --origin",
       "/0102: 41\r\n",
       {"--origin=100"},
       0,
       "01A3456789",
       "T",
       ""},
      {"below --origin",
       "/00FF: 41\r\n",
       {"--origin=100"},
       1,
       "0123456789",
       invalid_input_message(1),
       "in:1:1: error: address label \"/00FF:\" goes back before 0100\n"},
      {"invalid on its last line",
       "/0001: 41\r\n/0002: 4Z\r\n",
       {},
       1,
       "0123456789",
       invalid_input_message(2),
       "in:2:8: error: invalid token \"4Z\": not a hex digit\n"},
      {"an empty listing changes nothing", "", {}, 0, "0123456789", "", ""},
  };
  for (const PatchCase &c : cases) {
    SCOPED_TRACE(c.name);
    for (const char *buffered : {"--patch", "--buffered"}) {
      // Each run needs a fresh target. Patching twice gives the same bytes, so on a shared target
      // the buffered run would pass even if it wrote nothing.
      TempDir dir;
      write_file(dir / "in", c.listing);
      write_file(dir / "target", "0123456789");
      // No -q here, as the marks and the invalid input message on the screen are compared too.
      std::vector<std::string> args = {"--patch", buffered};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.insert(args.end(), {"in", "target"});
      RunResult r = pack(dir, args);
      EXPECT_EQ(r.status, c.status) << buffered;
      EXPECT_EQ(r.errors, c.errors) << buffered;
      EXPECT_EQ(after_announcement(r.screen), c.screen) << buffered;
      EXPECT_EQ(read_file(dir / "target"), c.target) << buffered;
    }
  }
}

// The listing from a pipe; the target refused where it is none.
TEST(Patch, FromAPipeAndTheTargetsRefused) {
  TempDir dir;
  write_file(dir / "target", "0123456789");
  write_file(dir / "in", "/0002: 41\r\n");
  // The program as its tests start it: through the emulator where one is
  // named (cross builds).
  std::string program;
  // Each word goes in single quotes so that the shell keeps a path with spaces as one argument.
  for (const std::string &word : command_for(packhex().exe))
    program += "'" + word + "' ";
  RunResult r = run_executable(
      "/bin/sh",
      {"-c", "printf '/0003: 42\\n' | " + program + "-q --patch - target"},
      in_folder(dir.path()));
  EXPECT_EQ(r.status, 0) << r.errors;
  // The 42 from standard input, named by "-", lands at offset 3, where the digit 3 was.
  EXPECT_EQ(read_file(dir / "target"), "012B456789");
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  // Nothing reads this fifo, so opening it for writing only would wait for a reader; the run has
  // to refuse it and return.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A target that does not exist gives 53. The others give 75: standard output, a folder, a fifo,
  // a device, and "in", which is the listing itself.
  const std::vector<std::pair<std::string, int>> targets = {
      {"missing", 53}, {"-", 75},  {"folder", 75},
      {"fifo", 75},    {"in", 75}, {"/dev/null", 75}};
  for (const auto &[target, code] : targets) {
    SCOPED_TRACE(target);
    RunResult refused = pack(dir, {"-q", "--patch", "in", target});
    EXPECT_EQ(refused.status, code) << refused.errors;
  }
  // A patch does not create its target, unlike a plain run, which makes the output.
  EXPECT_FALSE(file_exists(dir / "missing"));
  // The listing was named as its own target above and must come out unchanged.
  EXPECT_EQ(read_file(dir / "in"), "/0002: 41\r\n");
}

} // namespace
