// Other tools' listings read back, held to the tools themselves: xxd's
// forms, plain digit pairs (xxd -p, od) and hexdump -C give the bytes they
// were made of; a token lost or added is found where the offsets stop
// fitting; a listing in UTF-16 is refused in every form.
#include "screen.h"
#include "test_support.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

bool have(const std::string &tool) {
  return run_executable("/bin/sh", {"-c", "command -v " + tool}).status == 0;
}

// The listing that the shell command makes of the file "in", into "listing".
void make_listing(const TempDir &dir, const std::string &command) {
  ASSERT_EQ(run_executable("/bin/sh", {"-c", command + " in > listing"},
                           in_folder(dir.path()))
                .status,
            0)
      << command;
}

RunResult pack(const TempDir &dir, const std::vector<std::string> &args) {
  return run_executable(packhex().exe, args, in_folder(dir.path()));
}

// Random bytes with runs of zeros and a repeated line, as the tools' "*"
// lines stand for; the runs at the start or the end where asked.
std::string file_with_runs(std::size_t size, unsigned seed, bool zeros_first,
                           bool zeros_last) {
  std::string bytes;
  if (zeros_first) bytes += std::string(80, '\0');
  std::string line = random_bytes(16, seed);
  bytes += random_bytes(size, seed + 1) + std::string(70, '\0');
  for (int i = 0; i < 5; ++i)
    bytes += line;
  bytes += random_bytes(size / 2 + 3, seed + 2);
  if (zeros_last) bytes += std::string(100, '\0');
  return bytes;
}

struct Form {
  const char *tool;
  std::string command, from;
  std::size_t skipped = 0; // the bytes the tool leaves out (xxd -s)
};

TEST(OtherListings, EveryFormGivesItsBytesBack) {
  const std::vector<Form> forms = {
      {"xxd", "xxd", "xxd"},
      {"xxd", "xxd -a", "xxd"},
      {"xxd", "xxd -u -a", "xxd"},
      {"xxd", "xxd -c 5", "xxd"},
      {"xxd", "xxd -c 24 -g 1", "xxd"},
      {"xxd", "xxd -g 0", "xxd"},
      {"xxd", "xxd -g 3 -a", "xxd"},
      {"xxd", "xxd -g 4 -u", "xxd"},
      {"xxd", "xxd -o 0x100", "xxd"},
      {"xxd", "xxd -s 7 -a", "xxd", 7},
      {"xxd", "xxd -p", "plain"},
      {"xxd", "xxd -p -c 7", "plain"},
      {"od", "od -An -v -tx1", "plain"},
      {"hexdump", "hexdump -C", "hexdump"},
      {"hd", "hd", "hexdump"},
  };
  for (const Form &f : forms) {
    SCOPED_TRACE(f.command);
    if (!have(f.tool)) {
      std::printf("skipping %s: %s is not installed\n", f.command.c_str(),
                  f.tool);
      continue;
    }
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
      TempDir dir;
      const std::string bytes =
          file_with_runs(37 * seed, seed, seed % 2 == 0, seed >= 3);
      write_file(dir / "in", bytes);
      ASSERT_NO_FATAL_FAILURE(make_listing(dir, f.command));
      for (const char *buffered : {"-q", "--buffered"}) {
        RunResult r =
            pack(dir, {"-q", buffered, "--from=" + f.from, "listing", "out"});
        ASSERT_EQ(r.status, 0) << r.errors;
        ASSERT_TRUE(read_file(dir / "out") == bytes.substr(f.skipped))
            << "seed " << seed << " " << buffered;
      }
    }
  }
  if (!have("xxd") || !have("hexdump"))
    GTEST_SKIP() << "xxd or hexdump is not installed: some forms were not run";
}

// The line of the listing at `line` (1-based), edited by `edit`.
std::string with_line_edited(const std::string &listing, std::size_t line,
                             const std::function<void(std::string &)> &edit) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t n = 1; at < listing.size(); ++n) {
    std::size_t end = listing.find('\n', at);
    std::string text = listing.substr(at, end - at);
    if (n == line) edit(text);
    out += text + "\n";
    at = end + 1;
  }
  return out;
}

// A token deleted, added or changed on the first, a middle and the last
// line: a lost or added one is found where the offsets stop fitting, a
// changed one gives the changed byte.
TEST(OtherListings, ATokenLostAddedOrChanged) {
  if (!have("xxd") || !have("hexdump"))
    GTEST_SKIP() << "xxd and hexdump are needed, and one is not installed";
  struct Case {
    std::string command, from;
    std::size_t token_at; // where a line's first byte token begins
    std::size_t width;    // of a token and its blank
  };
  const std::vector<Case> cases = {
      {"xxd -g 1", "xxd", 10, 3},
      {"hexdump -C", "hexdump", 10, 3},
  };
  const std::string bytes = random_bytes(16 * 8, 31); // eight full lines
  for (const Case &c : cases) {
    TempDir dir;
    write_file(dir / "in", bytes);
    ASSERT_NO_FATAL_FAILURE(make_listing(dir, c.command));
    const std::string listing = read_file(dir / "listing");
    for (std::size_t line : {1u, 4u, 8u}) {
      SCOPED_TRACE(c.command + ", line " + std::to_string(line));
      // Deleted and added: the next line's offset no longer fits; after the
      // last line xxd has no offset, hexdump its length.
      for (bool deleted : {true, false}) {
        write_file(dir / "edited",
                   with_line_edited(listing, line, [&](std::string &text) {
                     if (deleted)
                       text.erase(c.token_at, c.width);
                     else
                       text.insert(c.token_at, "5a ");
                   }));
        RunResult r = pack(dir, {"-q", "--from=" + c.from, "edited", "out"});
        if (line == 8 && c.from == "xxd") {
          EXPECT_EQ(r.status, 0);
          EXPECT_EQ(read_file(dir / "out").size() + (deleted ? 1 : 0),
                    bytes.size() + (deleted ? 0 : 1));
          continue;
        }
        const std::uint64_t offset = line * 16,
                            starts = deleted ? offset - 1 : offset + 1;
        char expected[128];
        std::snprintf(expected, sizeof expected,
                      "edited:%zu:1: error: offset %08llx but the line starts "
                      "at %08llx\n",
                      line + 1, static_cast<unsigned long long>(offset),
                      static_cast<unsigned long long>(starts));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, expected);
      }
      // Changed: the byte changes, nothing else.
      write_file(dir / "edited",
                 with_line_edited(listing, line, [&](std::string &text) {
                   text.replace(c.token_at, 2, "5a");
                 }));
      RunResult r = pack(dir, {"-q", "--from=" + c.from, "edited", "out"});
      EXPECT_EQ(r.status, 0) << r.errors;
      std::string changed = bytes;
      changed[(line - 1) * 16] = 0x5a;
      EXPECT_TRUE(read_file(dir / "out") == changed);
    }
  }
}

// The first offset is the origin: the output starts with the first line's
// bytes, unlike xxd -r, which seeks to it.
TEST(OtherListings, TheFirstOffsetIsTheOrigin) {
  TempDir dir;
  write_file(dir / "listing", "00000100: 4142 4344  ABCD\n"
                              "00000104: 45    E\n");
  RunResult r = pack(dir, {"-q", "--from=xxd", "listing", "out"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file(dir / "out"), "ABCDE");
  // A "*" line at the start has no line before it to repeat.
  write_file(dir / "listing", "*\n00000010  41\n");
  r = pack(dir, {"-q", "--from=hexdump", "listing", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "out"), "A");
}

TEST(OtherListings, UsageOfTheForm) {
  TempDir dir;
  write_file(dir / "listing", "41\n");
  RunResult r = pack(dir, {"-q", "--from=od", "listing", "out"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "packhex: invalid form 'od': xxd, plain or hexdump\n");
  EXPECT_FALSE(file_exists(dir / "out"));
}

// A listing saved as UTF-16 is refused in every form, the invalid-input
// message on the screen: its NULs would pack as separators.
TEST(OtherListings, UTF16IsRefusedInEveryForm) {
  const std::vector<std::string> listings = {
      std::string("\xFF\xFE"
                  "4\0"
                  "1\0\n\0",
                  8),
      std::string("\xFE\xFF\0"
                  "4\0"
                  "1\0\n",
                  8),
      std::string("4\0 \0"
                  "1\0\n\0",
                  8),
  };
  for (const std::string &listing : listings)
    for (const char *from :
         {"", "--from=xxd", "--from=plain", "--from=hexdump"}) {
      SCOPED_TRACE(std::string(from) + " " + testing::PrintToString(listing));
      TempDir dir;
      write_file(dir / "x.hex", listing);
      std::vector<std::string> args = {"x.hex", "out"};
      if (*from) args.insert(args.begin(), from);
      RunResult r = pack(dir, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.errors, "x.hex:1:1: error: the listing is UTF-16 text; save "
                          "it as UTF-8 or ASCII\n");
      EXPECT_EQ(after_announcement(r.screen), invalid_input_message(1));
    }
}

} // namespace
