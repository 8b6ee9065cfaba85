// Listings made for editing by hand: dumphex --exact gives the same bytes
// back, --addresses labels every line with its address and ends the
// listing with the address past it, and packhex --check-addresses finds a
// byte lost or added while editing, on the last line too.
#include "screen.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>

namespace {

// Runs the program with the test's own folder as its working folder, so the arguments can be bare
// names such as "in" and the expected messages hold those names, not the path of a temporary
// folder.
RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 const std::vector<std::string> &args) {
  return run_executable(p.exe, args, in_folder(dir.path()));
}

// Cuts the listing at each CR LF and leaves the CR LF out of the lines. The last line must end in
// CR LF too, as the step of 2 counts on a match. An empty listing gives no lines, while a line
// with nothing in it gives an empty string.
std::vector<std::string> lines_of(const std::string &listing) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < listing.size();) {
    std::size_t end = listing.find("\r\n", at);
    lines.push_back(listing.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(Exact, TheRoundTripGivesTheSameBytes) {
  // No bytes, then one byte, one less than a line, a full line, one more than a line, and 4099 =
  // 256 * 16 + 3, many lines with a short one at the end. Each size takes its own seed.
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 4099u}) {
    SCOPED_TRACE(n);
    TempDir dir;
    const std::string bytes = random_bytes(n, static_cast<unsigned>(n) + 3);
    write_file(dir / "bin", bytes);
    ASSERT_EQ(run_in(dir, dumphex(), {"-q", "--exact", "bin", "hex"}).status,
              0);
    std::string listing = read_file(dir / "hex");
    // Whole lines of 16 tokens, then one of the bytes left, each "XX ".
    std::string expected = reference_dump(bytes.substr(0, n / 16 * 16));
    if (n % 16 != 0) {
      // The reference line is cut after three characters for each byte left: for n = 17 one byte
      // is left, so 3 characters stay. The cut takes the CR LF away with the fillers, so it is put
      // back.
      std::string last = reference_dump(bytes.substr(n / 16 * 16));
      expected += last.substr(0, 3 * (n % 16)) + "\r\n";
    }
    EXPECT_TRUE(listing == expected) << listing.substr(listing.size() - 60);
    ASSERT_EQ(run_in(dir, packhex(), {"-q", "hex", "back"}).status, 0);
    // Compared with == inside EXPECT_TRUE, so a failure does not print thousands of raw bytes.
    EXPECT_TRUE(read_file(dir / "back") == bytes);
  }
}

TEST(Addresses, EveryLineStartsWithItsAddress) {
  struct Case {
    const char *name;
    std::vector<std::string> options;
    std::size_t length;
    std::vector<std::pair<std::size_t, std::string>> labels; // line, label
    std::string end;                                         // the last line
  };
  const std::vector<Case> cases = {
      {"from 0",
       {"--addresses"},
       40,
       {{0, "/0000: "}, {2, "/0020: "}},
       "/0030:"},
      // Every label as wide as the widest, the end label's.
      {"past FFFF",
       {"--addresses"},
       0x10010,
       {{0, "/00000: "},
        {0xFFE, "/0FFE0: "},
        {0xFFF, "/0FFF0: "},
        {0x1000, "/10000: "}},
       "/10010:"},
      {"with an origin",
       {"--addresses", "--origin=100"},
       33,
       {{0, "/0100: "}, {2, "/0120: "}},
       "/0130:"},
      {"an origin with 0x, given twice: the last holds",
       {"--origin=7", "--addresses", "--origin=0xA000"},
       20,
       {{0, "/A000: "}, {1, "/A010: "}},
       "/A020:"},
      {"0X and lower-case digits",
       {"--addresses", "--origin=0X1f"},
       20,
       {{0, "/001F: "}, {1, "/002F: "}},
       "/003F:"},
      {"counted modulo 2^64",
       {"--addresses", "--origin=FFFFFFFFFFFFFFF0"},
       32,
       {{0, "/FFFFFFFFFFFFFFF0: "}, {1, "/0000000000000000: "}},
       "/0000000000000010:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string bytes = random_bytes(c.length, 9);
    write_file(dir / "bin", bytes);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-q", "bin", "hex"});
    ASSERT_EQ(run_in(dir, dumphex(), args).status, 0);
    std::vector<std::string> lines = lines_of(read_file(dir / "hex"));
    std::vector<std::string> unlabelled = lines_of(reference_dump(bytes));
    ASSERT_EQ(lines.size(), unlabelled.size() + 1);
    for (const auto &[line, label] : c.labels)
      EXPECT_EQ(lines[line], label + unlabelled[line]);
    EXPECT_EQ(lines.back(), c.end);
    // The labels are passed over: the same bytes as without them.
    for (const char *check : {"--quiet", "--check-addresses"}) {
      std::vector<std::string> pack = {"-q", check, "hex", "back"};
      for (const std::string &option : c.options)
        if (option.starts_with("--origin") && check[2] == 'c')
          pack.push_back(option);
      RunResult r = run_in(dir, packhex(), pack);
      EXPECT_EQ(r.status, 0) << check << ": " << r.errors;
      EXPECT_TRUE(read_file(dir / "back") == padded_to_16(bytes)) << check;
    }
  }
}

// The last line holds the label of the address past the last byte of the
// listing, the 00 fillers included: so an empty input gives that line.
TEST(Addresses, TheListingEndsWithTheAddressPastItsLastByte) {
  struct Case {
    std::size_t length;
    std::vector<std::string> options;
    std::size_t lines; // the end label's line included
    std::string end;
  };
  const std::vector<Case> cases = {
      {0, {}, 1, "/0000:"},
      {0, {"--exact"}, 1, "/0000:"},
      {0, {"--origin=1500"}, 1, "/1500:"},
      {32, {}, 3, "/0020:"},
      {32, {"--exact"}, 3, "/0020:"},
      {33, {}, 4, "/0030:"},
      {33, {"--exact"}, 4, "/0021:"},
      {1, {"--exact", "--origin=FFFF"}, 2, "/10000:"},
      {0x10010, {}, 0x1002, "/10010:"},
      {0x10003, {"--exact"}, 0x1002, "/10003:"},
      {5, {"--exact", "--origin=FFFFFFFFFFFFFFFE"}, 2, "/0000000000000003:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " " +
                 testing::PrintToString(c.options));
    TempDir dir;
    const std::string bytes = random_bytes(c.length, 14);
    write_file(dir / "bin", bytes);
    std::vector<std::string> args = {"-q", "--addresses", "bin", "hex"};
    args.insert(args.begin(), c.options.begin(), c.options.end());
    ASSERT_EQ(run_in(dir, dumphex(), args).status, 0);
    const std::string listing = read_file(dir / "hex");
    std::vector<std::string> lines = lines_of(listing);
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.back(), c.end);
    EXPECT_TRUE(listing.ends_with("\r\n" + c.end + "\r\n") ||
                listing == c.end + "\r\n");
    // It packs to nothing, and fits the check.
    std::vector<std::string> pack = {"-q", "--check-addresses", "hex", "back"};
    for (const std::string &option : c.options)
      if (option.starts_with("--origin")) pack.push_back(option);
    RunResult r = run_in(dir, packhex(), pack);
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string expected = bytes;
    if (!std::count(c.options.begin(), c.options.end(), "--exact"))
      expected = padded_to_16(bytes);
    EXPECT_TRUE(read_file(dir / "back") == expected);
  }
}

// A listing dumped with addresses and edited by hand: a slip that moves the
// bytes after it is found at the first label that no longer fits.
// Where the size of the part is known before the first read, every label
// has the width of the widest, the end label: a regular file by its size
// (also as standard input, where it stands), --length, --origin and --skip
// moving the addresses; from a pipe of no known size they grow. Around the
// border of four and five digits.
TEST(Addresses, LabelsOfOneWidthWhereTheSizeIsKnown) {
  struct Case {
    const char *name;
    std::size_t length;
    std::vector<std::string> options;
    const char *script; // how the input reaches "$@"
    std::string first, end;
    bool one_width;
  };
  const char *file = "\"$@\" bin hex";
  const char *pipe = "cat bin | \"$@\" - hex";
  // Standard input 32 bytes into the file: the size is what is left.
  const char *placed = "(dd bs=32 count=1 of=/dev/null 2>/dev/null; \"$@\" - "
                       "hex) <bin";
  const std::vector<Case> cases = {
      {"FFFF bytes, a last line filled",
       0xFFFF,
       {},
       file,
       "/00000:",
       "/10000:",
       true},
      {"FFFF bytes, --exact",
       0xFFFF,
       {"--exact"},
       file,
       "/0000:",
       "/FFFF:",
       true},
      {"10000 bytes", 0x10000, {}, file, "/00000:", "/10000:", true},
      {"FFF0 bytes", 0xFFF0, {}, file, "/0000:", "/FFF0:", true},
      {"70,000 bytes", 70000, {"--exact"}, file, "/00000:", "/11170:", true},
      {"an origin past the border",
       16,
       {"--origin=FFF0"},
       file,
       "/0FFF0:",
       "/10000:",
       true},
      {"an origin up to the border",
       0xFF00,
       {"--origin=100"},
       file,
       "/00100:",
       "/10000:",
       true},
      {"a length under the border",
       0x20000,
       {"--length=0xFFF0"},
       file,
       "/0000:",
       "/FFF0:",
       true},
      {"a skip and a length up to it",
       0x20000,
       {"--skip=0x10", "--length=0xFFF0"},
       file,
       "/00010:",
       "/10000:",
       true},
      {"a skip from the end",
       0x10010,
       {"--skip=-0x20"},
       file,
       "/0FFF0:",
       "/10010:",
       true},
      {"standard input where it stands",
       0x10010,
       {},
       placed,
       "/0000:",
       "/FFF0:",
       true},
      {"a pipe", 0x10010, {}, pipe, "/0000:", "/10010:", false},
      {"a pipe with a length",
       0x10010,
       {"--length=0x10010"},
       pipe,
       "/00000:",
       "/10010:",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string bytes = random_bytes(c.length, 21);
    write_file(dir / "bin", bytes);
    std::vector<std::string> args = {"-c", c.script, "sh"};
    for (const std::string &word : command_for(dumphex().exe))
      args.push_back(word);
    args.insert(args.end(), {"-q", "--addresses"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run_executable("/bin/sh", args, in_folder(dir.path()));
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<std::string> lines = lines_of(read_file(dir / "hex"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().substr(0, c.first.size() + 1), c.first + " ");
    EXPECT_EQ(lines.back(), c.end);
    std::set<std::size_t> widths;
    for (const std::string &line : lines)
      widths.insert(line.find(':'));
    EXPECT_EQ(widths.size() == 1, c.one_width);
    // Labels of every width pack and check alike.
    RunResult packed = run_in(
        dir, packhex(),
        {"-q", "--check-addresses",
         "--origin=" + c.first.substr(1, c.first.size() - 2), "hex", "back"});
    EXPECT_EQ(packed.status, 0) << packed.errors;
  }
}

TEST(CheckAddresses, FindsALostOrAnExtraByte) {
  const std::string listing = "; a program loaded at 0100h\r\n"
                              "/0100: B4 09 BA 09 01 CD 21 CD\r\n"
                              "/0108: 20 48 65 6C\r\n"
                              "/010C: 6C 6F\r\n";
  struct Case {
    const char *name;
    std::string from, to; // the edit
    std::vector<std::string> options;
    int status;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {"as dumped", "", "", {"--origin=100"}, 0, ""},
      {"a byte changed", "BA 09", "BA 0A", {"--origin=0x100"}, 0, ""},
      {"a token deleted",
       "CD 21 CD",
       "CD 21",
       {"--origin=100"},
       1,
       "in:3:1: error: address label \"/0108:\" but the line starts at 0107\n"},
      {"a token inserted",
       "20 48",
       "20 20 48",
       {"--origin=100"},
       1,
       "in:4:1: error: address label \"/010C:\" but the line starts at 010D\n"},
      // Without --origin the first label, before any byte, gives it.
      {"the origin from the first label", "", "", {}, 0, ""},
      {"an origin below the first label",
       "",
       "",
       {"--origin=80"},
       1,
       "in:2:1: error: address label \"/0100:\" leaves a gap of 0080 bytes "
       "after 0080; give --fill to fill it\n"},
      {"an origin above the first label",
       "",
       "",
       {"--origin=101"},
       1,
       "in:2:1: error: address label \"/0100:\" goes back before 0101\n"},
      {"a named label passes", "/0108:", "/start:", {"--origin=100"}, 0, ""},
      {"a label with leading zeros",
       "/0108:",
       "/000108",
       {"--origin=100"},
       0,
       ""},
      {"a label over 64 bits",
       "/010C:",
       "/10000000000000000:",
       {"--origin=100"},
       1,
       "in:4:1: error: address label \"/10000000000000000:\" but the line "
       "starts at 010C\n"},
      {"a byte joined to a label",
       "/0108: 20",
       "/0108:20",
       {"--origin=100"},
       1,
       "in:3:1: error: address label \"/0108:20\" has text joined to it\n"},
      {"a colon joined to a label",
       "/0108:",
       "/0108::",
       {"--origin=100"},
       1,
       "in:3:1: error: address label \"/0108::\" has text joined to it\n"},
      // Found before the address is compared.
      {"a byte joined to a label of another address",
       "/010C: 6C",
       "/0100:6C",
       {"--origin=100"},
       1,
       "in:4:1: error: address label \"/0100:6C\" has text joined to it\n"},
      {"a name of digits and a letter",
       "/0108:",
       "/0108x",
       {"--origin=100"},
       0,
       ""},
      {"a name with an underscore",
       "/0108:",
       "/beef_1",
       {"--origin=100"},
       0,
       ""},
      {"a name of letters", "/0108:", "/add_loop", {"--origin=100"}, 0, ""},
      {"a label after blanks",
       "/0108:",
       "   /0109:",
       {"--origin=100"},
       1,
       "in:3:4: error: address label \"/0109:\" but the line starts at 0108\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string edited = listing;
    if (!c.from.empty())
      edited.replace(edited.find(c.from), c.from.size(), c.to);
    write_file(dir / "in", edited);
    std::vector<std::string> args = {"--check-addresses", "in", "out"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run_in(dir, packhex(), args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
    if (c.status == 1) {
      std::size_t line = std::stoul(c.errors.substr(3));
      EXPECT_EQ(after_announcement(r.screen),
                invalid_input_message(static_cast<long long>(line)));
      EXPECT_EQ(read_file(dir / "out"), ""); // nothing pending is written
    }
    // Without the check the labels are passed over, as always.
    std::vector<std::string> unchecked = {"-q", "in", "unchecked"};
    EXPECT_EQ(run_in(dir, packhex(), unchecked).status, 0);
  }
}

// Edits on a listing as dumphex writes it: a token lost or added on any
// line is found at the next label, the end label included; a listing
// without its end label is checked up to its last label.
TEST(CheckAddresses, TheEndLabelChecksTheLastLine) {
  TempDir dir;
  // Forty different bytes, C0 to E7, so a token to be edited is found in one place only.
  std::string bytes;
  for (int b = 0; b < 40; ++b)
    bytes += static_cast<char>(0xC0 + b);
  write_file(dir / "bin", bytes);
  ASSERT_EQ(
      run_in(dir, dumphex(),
             {"-q", "--addresses", "--origin=100", "--exact", "bin", "dumped"})
          .status,
      0);
  // Written out by hand and compared with the real dump first, so the edits below start from what
  // dumphex writes. The last line has 8 tokens, and its end label is 0120 + 8 = 0128.
  const std::string listing =
      "/0100: C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF \r\n"
      "/0110: D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 DA DB DC DD DE DF \r\n"
      "/0120: E0 E1 E2 E3 E4 E5 E6 E7 \r\n"
      "/0128:\r\n";
  ASSERT_EQ(read_file(dir / "dumped"), listing);
  struct Case {
    const char *name;
    std::string from, to; // the edit
    std::string errors;   // none: a pass
  };
  // The labels here stand at the start of their lines, so the column is always 1.
  auto at = [](int line, const char *label, const char *start) {
    return "in:" + std::to_string(line) + ":1: error: address label \"" +
           label + "\" but the line starts at " + start + "\n";
  };
  // One token less on the first line puts the second at 010F, one more at 0111. On the last line
  // only the end label can show it, at 0127 or 0129. With that label removed, or made a name,
  // there is nothing left to compare, so a token lost after /0120: passes.
  const std::vector<Case> cases = {
      {"as dumped", "", "", ""},
      {"a token deleted on the first line", "C5 ", "", at(2, "/0110:", "010F")},
      {"a token added on the first line", "C5 ", "C5 00 ",
       at(2, "/0110:", "0111")},
      {"a token deleted on a middle line", "DF ", "", at(3, "/0120:", "011F")},
      {"a token added on a middle line", "D0 ", "D0 D0 ",
       at(3, "/0120:", "0121")},
      {"a token deleted on the last line", "E7 ", "", at(4, "/0128:", "0127")},
      {"a token added on the last line", "E7 ", "E7 E8 ",
       at(4, "/0128:", "0129")},
      {"the end label changed", "/0128:", "/0129:", at(4, "/0129:", "0128")},
      {"the end label removed", "/0128:\r\n", "", ""},
      {"the end label removed, a token deleted before it", "E7 \r\n/0128:\r\n",
       "\r\n", ""},
      {"the end label a name", "/0128:", "/end:", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string edited = listing;
    if (!c.from.empty())
      edited.replace(edited.find(c.from), c.from.size(), c.to);
    write_file(dir / "in", edited);
    RunResult r =
        run_in(dir, packhex(),
               {"-q", "--check-addresses", "--origin=100", "in", "out"});
    EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1);
    EXPECT_EQ(r.errors, c.errors);
  }
}

// Labels past the first block of either run, and past 64 KiB, where the
// labels grow a digit: a listing of one byte a line, a label on every
// sixteenth, checks out whole, and a label made wrong there is found at its
// line, against the address the blocks written before it give.
TEST(CheckAddresses, LabelsFitAcrossBlocks) {
  TempDir dir;
  const std::string bytes = random_bytes(70000, 12);
  std::string listing;
  std::size_t wrong_line = 0, wrong_at = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char line[32];
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i % 16 == 0)
      std::snprintf(line, sizeof line, "/%04zX: %02X\r\n", i, b);
    else
      std::snprintf(line, sizeof line, "%02X\r\n", b);
    if (i == 69888) {
      wrong_line = i + 1;
      wrong_at = listing.size();
    }
    listing += line;
  }
  write_file(dir / "in", listing);
  std::string wrong = listing;
  wrong.replace(wrong_at, 8, "/11101: "); // on the line of 11100h
  write_file(dir / "wrong", wrong);
  for (const char *buffered : {"--check-addresses", "--buffered"}) {
    SCOPED_TRACE(buffered);
    RunResult r = run_in(dir, packhex(),
                         {"-q", "--check-addresses", buffered, "in", "out"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(read_file(dir / "out") == bytes);
    r = run_in(dir, packhex(),
               {"-q", "--check-addresses", buffered, "wrong", "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "wrong:" + std::to_string(wrong_line) +
                            ":1: error: address label \"/11101:\" but the "
                            "line starts at 11100\n");
  }
}

TEST(CheckAddresses, ADumpWithAddressesAndExactLengthComesBackWhole) {
  TempDir dir;
  // 1000 bytes are 62 full lines and 8 bytes more, so the checked round trip includes a short last
  // line.
  const std::string bytes = random_bytes(1000, 10);
  write_file(dir / "bin", bytes);
  ASSERT_EQ(
      run_in(dir, dumphex(),
             {"--addresses", "--origin=100", "--exact", "-q", "bin", "hex"})
          .status,
      0);
  RunResult r = run_in(dir, packhex(),
                       {"--check-addresses", "--origin=100", "hex", "back"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(after_announcement(r.screen), "TT");
  EXPECT_TRUE(read_file(dir / "back") == bytes);
}

// A usage error ends with status 2, one line on standard error and the usage screen, before an
// output file is made.
TEST(EditingOptions, UsageErrors) {
  struct Case {
    // A reference, so the object it is bound to must outlive the table.
    const ProgramUnderTest &program;
    std::vector<std::string> args;
    std::string problem;
  };
  // An origin needs at least one digit, so an empty one and a bare 0x are refused. The 17 digits
  // of 10000000000000000 are 2^64, the first value that no longer fits. Each program refuses the
  // option that belongs to the other.
  const std::vector<Case> cases = {
      {dumphex(),
       {"--origin=100", "in", "out"},
       "option '--origin' needs '--addresses'"},
      {packhex(),
       {"--origin=100", "in", "out"},
       "option '--origin' needs '--check-addresses'"},
      {dumphex(),
       {"--addresses", "--origin=xyz", "in", "out"},
       "invalid origin 'xyz': hex digits that fit 64 bits, with 0x or "
       "without"},
      {dumphex(),
       {"--addresses", "--origin=", "in", "out"},
       "invalid origin '': hex digits that fit 64 bits, with 0x or without"},
      {packhex(),
       {"--check-addresses", "--origin=0x", "in", "out"},
       "invalid origin '0x': hex digits that fit 64 bits, with 0x or without"},
      {packhex(),
       {"--check-addresses", "--origin=10000000000000000", "in", "out"},
       "invalid origin '10000000000000000': hex digits that fit 64 bits, "
       "with 0x or without"},
      {dumphex(),
       {"--addresses", "--origin"},
       "option '--origin' needs a value"},
      {packhex(),
       {"--exact", "in", "out"},
       "unknown option '--exact'"}, // dumphex's own
      {dumphex(),
       {"--check-addresses", "in", "out"},
       "unknown option '--check-addresses'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.problem);
    TempDir dir;
    // The input exists and is valid, so only the options can be the cause of the failure.
    write_file(dir / "in", "41\r\n");
    RunResult r = run_in(dir, c.program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, c.program.name + ": " + c.problem + "\n");
    EXPECT_EQ(r.screen, usage_screen(c.program));
    EXPECT_FALSE(file_exists(dir / "out"));
  }
}

} // namespace
