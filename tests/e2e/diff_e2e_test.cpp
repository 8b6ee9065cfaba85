// dumphex --diff=OLD: only the lines of the new file that differ from the
// old one's at the same offsets, each after a comment line of the old
// bytes, in regions closed by their end labels; the notes where one file
// is longer; the same listing with --buffered and from pipes; regions that
// the address check takes alone and that, written onto the old file, give
// the new one; the old file kept as an input is.
#include "screen.h"
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

constexpr std::size_t kPiece = 65536; // a read of --buffered

RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 const std::vector<std::string> &args,
                 RunOptions options = {}) {
  options.cwd = dir.path();
  return run_executable(p.exe, args, options);
}

// The listing of the new bytes against the old, dumped with the options.
std::string diff_of(const std::string &old_bytes, const std::string &bytes,
                    const std::vector<std::string> &options = {}) {
  TempDir dir;
  write_file(dir / "old", old_bytes);
  write_file(dir / "new", bytes);
  std::vector<std::string> args = {"-q", "--diff=old"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"new", "hex"});
  RunResult r = run_in(dir, dumphex(), args);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  return read_file(dir / "hex");
}

std::string counting(std::size_t n, int from = 0) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i)
    bytes += static_cast<char>(from + static_cast<int>(i));
  return bytes;
}

std::string with_byte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// The tokens of the 48 counting bytes' lines, and of the same lines with
// one byte changed.
const std::string kLine0 = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ";
const std::string kLine1 = "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F ";
const std::string kLine2 = "20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F ";

TEST(Diff, TheLinesThatDiffer) {
  const std::string old = counting(48);
  struct Case {
    const char *name;
    std::string old, bytes;
    std::vector<std::string> options;
    std::string listing;
  };
  const std::vector<Case> cases = {
      {"a byte changed",
       old,
       with_byte(old, 0x13, '\xAA'),
       {},
       ";      " + kLine1 +
           "\r\n"
           "/0010: 10 11 12 AA 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \r\n"
           "/0020:\r\n"},
      {"two lines apart: two regions",
       old,
       with_byte(with_byte(old, 0x01, '\xAA'), 0x2F, '\xBB'),
       {},
       ";      " + kLine0 +
           "\r\n"
           "/0000: 00 AA 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"
           "/0010:\r\n"
           ";      " +
           kLine2 +
           "\r\n"
           "/0020: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E BB \r\n"
           "/0030:\r\n"},
      {"two lines together: one region",
       old,
       with_byte(with_byte(old, 0x0F, '\xAA'), 0x10, '\xBB'),
       {},
       ";      " + kLine0 +
           "\r\n"
           "/0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E AA \r\n"
           ";      " +
           kLine1 +
           "\r\n"
           "/0010: BB 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \r\n"
           "/0020:\r\n"},
      {"equal files", old, old, {}, ""},
      {"both empty", "", "", {}, ""},
      {"the new file longer",
       old,
       old + counting(20, 0x30),
       {},
       "; the old file ends at 0030\r\n"
       "/0030: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F \r\n"
       "/0040: 40 41 42 43 \r\n"
       "/0044:\r\n"},
      {"the old file ending inside a line",
       old.substr(0, 40),
       old,
       {},
       ";      20 21 22 23 24 25 26 27 \r\n"
       "/0020: " +
           kLine2 +
           "\r\n"
           "/0030:\r\n"},
      {"the old file empty",
       "",
       counting(20),
       {},
       "; the old file ends at 0000\r\n"
       "/0000: " +
           kLine0 +
           "\r\n"
           "/0010: 10 11 12 13 \r\n"
           "/0014:\r\n"},
      {"the new file shorter, the same bytes",
       old,
       old.substr(0, 40),
       {},
       "; the new file ends at 0028, the old one at 0030\r\n"},
      {"the new file shorter, its last line changed",
       old,
       with_byte(old.substr(0, 40), 0x21, '\xAA'),
       {},
       ";      20 21 22 23 24 25 26 27 \r\n"
       "/0020: 20 AA 22 23 24 25 26 27 \r\n"
       "/0028:\r\n"
       "; the new file ends at 0028, the old one at 0030\r\n"},
      // A region that ends before a last short line that is the same.
      {"the new file shorter, its line before the last changed",
       old,
       with_byte(old.substr(0, 40), 0x13, '\xAA'),
       {},
       ";      " + kLine1 +
           "\r\n"
           "/0010: 10 11 12 AA 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \r\n"
           "/0020:\r\n"
           "; the new file ends at 0028, the old one at 0030\r\n"},
      {"as long, the line before the last short one changed",
       old.substr(0, 40),
       with_byte(old.substr(0, 40), 0x13, '\xAA'),
       {},
       ";      " + kLine1 +
           "\r\n"
           "/0010: 10 11 12 AA 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \r\n"
           "/0020:\r\n"},
      {"the new file empty",
       old,
       "",
       {},
       "; the new file ends at 0000, the old one at 0030\r\n"},
      {"an origin and LF ends",
       old,
       with_byte(old, 0x13, '\xAA'),
       {"--origin=FFF0", "--lf"},
       ";       " + kLine1 +
           "\n"
           "/10000: 10 11 12 AA 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \n"
           "/10010:\n"},
      {"the text of both, the old line's under the new one's",
       "Hello, world! 0123456789abcdef",
       "Hello, World! 0123456789ABCDEF",
       {"--ascii"},
       ";      48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 20 30 31 "
       "; |Hello, world! 01|\r\n"
       "/0000: 48 65 6C 6C 6F 2C 20 57 6F 72 6C 64 21 20 30 31 "
       "; |Hello, World! 01|\r\n"
       ";      32 33 34 35 36 37 38 39 61 62 63 64 65 66       "
       "; |23456789abcdef|\r\n"
       "/0010: 32 33 34 35 36 37 38 39 41 42 43 44 45 46       "
       "; |23456789ABCDEF|\r\n"
       "/001E:\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(diff_of(c.old, c.bytes, c.options), c.listing);
  }
}

// The labels as wide as the widest of the new file, and the comment lines'
// blanks with them, so that the old tokens stand over the new.
TEST(Diff, TheCommentLinesAsWideAsTheLabels) {
  const std::string old = random_bytes(0x10010, 51);
  std::string bytes = with_byte(old, 0x15, static_cast<char>(~old[0x15]));
  const std::string listing = diff_of(old, bytes);
  std::istringstream lines(listing);
  std::string comment, line, end;
  std::getline(lines, comment);
  std::getline(lines, line);
  std::getline(lines, end);
  EXPECT_EQ(comment.substr(0, 8), ";       ");
  EXPECT_EQ(line.substr(0, 8), "/00010: ");
  EXPECT_EQ(end, "/00020:\r");
  EXPECT_EQ(comment.size(), line.size());
  EXPECT_EQ(comment.find_first_not_of(' ', 1), 8u);
}

// The regions of a listing: each run of lines from an address label to the
// end label that closes it, comment lines left out.
std::vector<std::string> regions_of(const std::string &listing) {
  std::vector<std::string> regions;
  std::istringstream in(listing);
  std::string region;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(";")) continue;
    region += line + "\n";
    if (line.find(' ') == std::string::npos) { // the end label
      regions.push_back(region);
      region.clear();
    }
  }
  EXPECT_EQ(region, "");
  return regions;
}

// The bytes of a region and the address of its first, read back apart from
// the programs.
std::pair<std::size_t, std::string> region_bytes(const std::string &region) {
  std::istringstream lines(region);
  std::size_t first = 0;
  std::string bytes;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string token;
    in >> token; // the label
    if (bytes.empty()) first = std::stoul(token.substr(1), nullptr, 16);
    // The tokens, up to the text after them.
    while (in >> token && !token.starts_with(";"))
      bytes += static_cast<char>(std::stoi(token, nullptr, 16));
  }
  return {first, bytes};
}

// Edits of every kind at once: each region passes the address check with
// its first label as the origin, and the regions written over a copy of
// the old file at their addresses give the new one, where that is not
// shorter. Equal files list nothing.
TEST(Diff, EachRegionChecksAloneAndTheRegionsMakeTheNewFile) {
  const std::string old = random_bytes(5000, 52);
  std::string bytes = old;
  bytes[0] = 'x'; // the first line
  bytes[100] = static_cast<char>(~bytes[100]);
  bytes.replace(2000, 40, 40, 'y'); // a run of lines
  bytes[4999] = 'z';                // the old file's last line
  bytes += random_bytes(70, 53);    // past its end
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{}, {"--ascii", "--lf"}, {"--buffered"}}) {
    SCOPED_TRACE(testing::PrintToString(options));
    const std::string listing = diff_of(old, bytes, options);
    std::vector<std::string> regions = regions_of(listing);
    EXPECT_EQ(regions.size(), 4u);
    std::string made = old;
    for (const std::string &region : regions) {
      auto [first, part] = region_bytes(region);
      TempDir dir;
      write_file(dir / "region.hex", region);
      char origin[32];
      std::snprintf(origin, sizeof origin, "--origin=%zX", first);
      RunResult r = run_in(
          dir, packhex(),
          {"-q", "--check-addresses", origin, "region.hex", "region.bin"});
      EXPECT_EQ(r.status, 0) << r.errors << region;
      EXPECT_TRUE(read_file(dir / "region.bin") == part);
      if (made.size() < first + part.size()) made.resize(first + part.size());
      made.replace(first, part.size(), part);
    }
    EXPECT_TRUE(made == bytes);
  }
  EXPECT_EQ(diff_of(old, old), "");
}

// packhex --patch, which another change brings, writes the regions onto a
// copy of the old file: that gives the new one, with the same origin.
TEST(Diff, APatchOfTheListingGivesTheNewFile) {
  TempDir dir;
  RunResult help = run_in(dir, packhex(), {"--help"});
  if (help.screen.find("--patch") == std::string::npos)
    GTEST_SKIP() << "packhex has no --patch option yet to apply the listing";
  const std::string old = random_bytes(3000, 54);
  std::string bytes = old;
  bytes[17] = 'x';
  bytes.replace(1500, 33, 33, 'y');
  bytes += "past the old end";
  for (const std::vector<std::string> &origin :
       {std::vector<std::string>{}, {"--origin=100"}}) {
    SCOPED_TRACE(testing::PrintToString(origin));
    write_file(dir / "old", old);
    write_file(dir / "new", bytes);
    std::vector<std::string> args = {"-q", "--diff=old", "new", "diff.hex"};
    args.insert(args.begin(), origin.begin(), origin.end());
    ASSERT_EQ(run_in(dir, dumphex(), args).status, 0);
    args = {"-q", "--patch", "diff.hex", "old"};
    args.insert(args.begin(), origin.begin(), origin.end());
    RunResult r = run_in(dir, packhex(), args);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(read_file(dir / "old") == bytes);
  }
}

// The old file read in step with the new one: the same listing with
// --buffered, whose reads are large, around the piece borders, and with
// either file from a pipe (labels of a new file of no known size grow as
// its addresses do, so those runs are held to each other).
TEST(Diff, TheSameListingWithBufferedAndFromPipes) {
  const std::string base = random_bytes(2 * kPiece + 40, 55);
  for (std::size_t size : {std::size_t{0}, std::size_t{15}, kPiece - 1, kPiece,
                           kPiece + 17, 2 * kPiece + 40}) {
    std::string bytes = base.substr(0, size);
    for (std::size_t at : {kPiece - 1, kPiece, kPiece + 16, std::size_t{3}})
      if (at < bytes.size()) bytes[at] = static_cast<char>(~bytes[at]);
    for (std::size_t old_size : {size, size + 5, size / 2}) {
      SCOPED_TRACE(std::to_string(size) + " against " +
                   std::to_string(old_size));
      TempDir dir;
      write_file(dir / "old", base.substr(0, old_size));
      write_file(dir / "new", bytes);
      auto run = [&](const char *script, const std::string &more) {
        std::vector<std::string> args = {"-c", script, "sh"};
        for (const std::string &word : command_for(dumphex().exe))
          args.push_back(word);
        args.insert(args.end(), {"-q", "--ascii"});
        if (!more.empty()) args.push_back(more);
        RunResult r = run_executable("/bin/sh", args, in_folder(dir.path()));
        EXPECT_EQ(r.status, 0) << r.errors;
        return read_file(dir / "hex");
      };
      const std::string plain = run("\"$@\" --diff=old new hex", "");
      EXPECT_TRUE(run("\"$@\" --diff=old new hex", "--buffered") == plain);
      EXPECT_TRUE(run("cat old | \"$@\" --diff=- new hex", "--buffered") ==
                  plain);
      const std::string piped = run("cat new | \"$@\" --diff=old - hex", "");
      EXPECT_TRUE(run("cat new | \"$@\" --diff=old - hex", "--buffered") ==
                  piped);
    }
  }
}

// The status says nothing of a difference; grep does.
TEST(Diff, TheStatusIsZeroAndGrepTellsADifference) {
  TempDir dir;
  write_file(dir / "old", counting(40));
  write_file(dir / "same", counting(40));
  write_file(dir / "other", with_byte(counting(40), 39, 'x'));
  write_file(dir / "shorter", counting(39));
  std::string dumphex_command;
  for (const std::string &word : command_for(dumphex().exe))
    dumphex_command += "'" + word + "' ";
  for (const auto &[name, status] :
       {std::pair{"same", 1}, std::pair{"other", 0}, std::pair{"shorter", 0}}) {
    SCOPED_TRACE(name);
    RunResult r = run_in(dir, dumphex(), {"--diff=old", name, "hex"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen, announced(dumphex(), name, "hex"));
    RunResult grep = run_executable(
        "/bin/sh",
        {"-c", dumphex_command + "-q --diff=old " + name + " - | grep -q ."},
        in_folder(dir.path()));
    EXPECT_EQ(grep.status, status);
  }
}

// The old file is an input as the new one is: never the output, never a
// file a standard stream writes, refused before anything is cut or written;
// a missing or unreadable one is reported at its own position.
TEST(Diff, TheOldFileIsKeptAsAnInput) {
  struct Case {
    const char *name;
    std::vector<std::string> args;
    int stream; // -1, or the standard stream opened onto the old file
    bool quiet;
    int status, position;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {"the old file as the output",
       {"--diff=old", "new", "old"},
       -1,
       false,
       75,
       140,
       "dumphex: old: the output names the input file\n"},
      {"by another name",
       {"--diff=./old", "new", "link"},
       -1,
       false,
       75,
       140,
       "dumphex: link: the output names the input file\n"},
      {">> old",
       {"--diff=old", "new", "hex"},
       STDOUT_FILENO,
       false,
       75,
       135,
       "dumphex: old: standard output is the input file\n"},
      {"2>> old",
       {"--diff=old", "new", "hex"},
       STDERR_FILENO,
       true,
       75,
       135,
       ""},
      {"a missing old file",
       {"--diff=gone", "new", "hex"},
       -1,
       false,
       53,
       132,
       "dumphex: gone: No such file or directory\n"},
      {"a folder",
       {"--diff=.", "new", "hex"},
       -1,
       false,
       75,
       132,
       "dumphex: .: Is a directory\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string old = dir / "old";
    write_file(old, "keep");
    write_file(dir / "new", "different");
    ASSERT_EQ(link(old.c_str(), (dir / "link").c_str()), 0);
    RunOptions options;
    options.in_child = [old, c] {
      if (c.stream >= 0)
        dup2(open(old.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), c.stream);
    };
    std::vector<std::string> args = c.args;
    if (c.quiet) args.insert(args.begin(), "-q");
    RunResult r = run_in(dir, dumphex(), args, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(read_file(old), "keep");
    EXPECT_FALSE(file_exists(dir / "hex"));
    if (c.stream < 0) {
      EXPECT_EQ(r.screen, announced(dumphex(), "new", args.back()) +
                              error_report_text(c.status, c.position));
    } else {
      EXPECT_EQ(r.screen, "");
    }
  }
}

} // namespace
