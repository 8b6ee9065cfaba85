// Listings made for editing by hand: dumphex --exact gives the same bytes
// back, --addresses labels every line with its address, and packhex
// --check-addresses finds a byte lost or added while editing.
#include "screen.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 const std::vector<std::string> &args) {
  return run_executable(p.exe, args, in_folder(dir.path()));
}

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
      std::string last = reference_dump(bytes.substr(n / 16 * 16));
      expected += last.substr(0, 3 * (n % 16)) + "\r\n";
    }
    EXPECT_TRUE(listing == expected) << listing.substr(listing.size() - 60);
    ASSERT_EQ(run_in(dir, packhex(), {"-q", "hex", "back"}).status, 0);
    EXPECT_TRUE(read_file(dir / "back") == bytes);
  }
}

TEST(Addresses, EveryLineStartsWithItsAddress) {
  struct Case {
    const char *name;
    std::vector<std::string> options;
    std::size_t length;
    std::vector<std::pair<std::size_t, std::string>> labels; // line, label
  };
  const std::vector<Case> cases = {
      {"from 0", {"--addresses"}, 40, {{0, "/0000: "}, {2, "/0020: "}}},
      {"past FFFF",
       {"--addresses"},
       0x10010,
       {{0xFFE, "/FFE0: "}, {0xFFF, "/FFF0: "}, {0x1000, "/10000: "}}},
      {"with an origin",
       {"--addresses", "--origin=100"},
       33,
       {{0, "/0100: "}, {2, "/0120: "}}},
      {"an origin with 0x, given twice: the last holds",
       {"--origin=7", "--addresses", "--origin=0xA000"},
       20,
       {{0, "/A000: "}, {1, "/A010: "}}},
      {"0X and lower-case digits",
       {"--addresses", "--origin=0X1f"},
       20,
       {{0, "/001F: "}, {1, "/002F: "}}},
      {"counted modulo 2^64",
       {"--addresses", "--origin=FFFFFFFFFFFFFFF0"},
       32,
       {{0, "/FFFFFFFFFFFFFFF0: "}, {1, "/0000: "}}},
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
    std::vector<std::string> plain = lines_of(reference_dump(bytes));
    ASSERT_EQ(lines.size(), plain.size());
    for (const auto &[line, label] : c.labels)
      EXPECT_EQ(lines[line], label + plain[line]);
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

// A listing dumped with addresses and edited by hand: a slip that moves the
// bytes after it is found at the first label that no longer fits.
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
      {"the wrong origin",
       "",
       "",
       {},
       1,
       "in:2:1: error: address label \"/0100:\" but the line starts at 0000\n"},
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
    std::vector<std::string> plain = {"-q", "in", "plain"};
    EXPECT_EQ(run_in(dir, packhex(), plain).status, 0);
  }
}

TEST(CheckAddresses, ADumpWithAddressesAndExactLengthComesBackWhole) {
  TempDir dir;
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

TEST(EditingOptions, UsageErrors) {
  struct Case {
    const ProgramUnderTest &program;
    std::vector<std::string> args;
    std::string problem;
  };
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
    write_file(dir / "in", "41\r\n");
    RunResult r = run_in(dir, c.program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, c.program.name + ": " + c.problem + "\n");
    EXPECT_EQ(r.screen, usage_screen(c.program));
    EXPECT_FALSE(file_exists(dir / "out"));
  }
}

} // namespace
