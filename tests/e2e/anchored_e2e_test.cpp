// dumphex --anchored: the line ends the bytes choose, so that an edit
// changes only the lines around it; lines of 8 to 32 bytes, the same
// listing with and without --buffered and from a pipe, and a listing that
// packs back to the bytes.
#include "screen.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kPiece = 65536; // a read of --buffered

RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 const std::vector<std::string> &args) {
  return run_executable(p.exe, args, in_folder(dir.path()));
}

std::vector<std::string> lines_of(const std::string &listing,
                                  const std::string &end = "\r\n") {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < listing.size();) {
    std::size_t stop = listing.find(end, at);
    lines.push_back(listing.substr(at, stop - at));
    at = stop + end.size();
  }
  return lines;
}

// The listing of the bytes, dumped with the options.
std::string listing_of(const std::string &bytes,
                       const std::vector<std::string> &options) {
  TempDir dir;
  write_file(dir / "bin", bytes);
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"bin", "hex"});
  RunResult r = run_in(dir, dumphex(), args);
  EXPECT_EQ(r.status, 0) << r.errors;
  return read_file(dir / "hex");
}

// The lines of each listing that the other lacks, around one change: all
// but the lines the two begin and end with alike.
std::pair<std::size_t, std::size_t> lines_changed(const std::string &a,
                                                  const std::string &b) {
  std::vector<std::string> x = lines_of(a), y = lines_of(b);
  std::size_t same = std::min(x.size(), y.size()), front = 0, back = 0;
  while (front < same && x[front] == y[front])
    ++front;
  while (back < same - front &&
         x[x.size() - 1 - back] == y[y.size() - 1 - back])
    ++back;
  return {x.size() - front - back, y.size() - front - back};
}

// A byte inserted, deleted or changed at the start, in the middle or at
// the end of a random file changes a few lines of its listing, where the
// lines of 16 bytes all move after an insertion; and the listing of the
// edited file packs to it.
TEST(Anchored, AnEditChangesOnlyTheLinesAroundIt) {
  const std::string bytes = random_bytes(20000, 41);
  const std::string before = listing_of(bytes, {"--anchored"});
  struct Edit {
    const char *name;
    std::string (*make)(std::string, std::size_t);
  };
  const std::vector<Edit> edits = {
      {"inserted",
       [](std::string b, std::size_t at) { return b.insert(at, 1, 'U'); }},
      {"deleted", [](std::string b, std::size_t at) { return b.erase(at, 1); }},
      {"changed",
       [](std::string b, std::size_t at) {
         b[at] = static_cast<char>(~b[at]);
         return b;
       }},
  };
  for (const Edit &edit : edits) {
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{10000},
                           bytes.size() - 1}) {
      SCOPED_TRACE(std::string(edit.name) + " at " + std::to_string(at));
      const std::string edited = edit.make(bytes, at);
      const std::string after = listing_of(edited, {"--anchored"});
      auto [removed, added] = lines_changed(before, after);
      EXPECT_GE(removed + added, 1u);
      EXPECT_LE(removed, 4u);
      EXPECT_LE(added, 4u);
      TempDir dir;
      write_file(dir / "hex", after);
      ASSERT_EQ(run_in(dir, packhex(), {"-q", "hex", "back"}).status, 0);
      EXPECT_TRUE(read_file(dir / "back") == edited);
    }
  }
  // What the cut points spare: without them an insertion at the start
  // changes every line.
  const std::string inserted = "U" + bytes;
  auto [removed, added] =
      lines_changed(listing_of(bytes, {}), listing_of(inserted, {}));
  EXPECT_EQ(removed, 1250u);
  EXPECT_EQ(added, 1251u);
}

// Lines of 8 to 32 bytes, the last one of what is left, about 15 on
// average; with --ascii the text of the line's bytes right after them.
TEST(Anchored, LinesOfEightToThirtyTwoBytes) {
  const std::string bytes = random_bytes(100000, 42);
  std::vector<std::string> lines =
      lines_of(listing_of(bytes, {"--anchored", "--ascii", "--lf"}), "\n");
  std::string tokens, text;
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::string &line = lines[i];
    std::size_t column = line.find("; |");
    ASSERT_NE(column, std::string::npos);
    ASSERT_EQ(column % 3, 0u);
    std::size_t count = column / 3;
    if (i + 1 < lines.size()) {
      EXPECT_GE(count, 8u);
    }
    EXPECT_LE(count, 32u);
    EXPECT_EQ(line.size(), column + 3 + count + 1);
    EXPECT_TRUE(line.ends_with("|"));
    tokens += line.substr(0, column);
    text += line.substr(column + 3, count);
    at += count;
  }
  EXPECT_EQ(at, bytes.size());
  const double average =
      static_cast<double>(at) / static_cast<double>(lines.size());
  EXPECT_GT(average, 12.0);
  EXPECT_LT(average, 20.0);
  // The tokens, one after another, are those of the plain listing.
  std::string plain;
  for (const std::string &line : lines_of(listing_of(bytes, {"--exact"})))
    plain += line;
  EXPECT_TRUE(tokens == plain);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    ASSERT_EQ(text[i], b >= 0x20 && b <= 0x7E ? bytes[i] : '.') << i;
  }
}

// The cut points are the bytes' own: the same listing with --buffered,
// whose reads cut the lines elsewhere, from a file and from a pipe, for
// inputs around every piece border and with the other options.
TEST(Anchored, TheSameListingWithAndWithoutBuffered) {
  const std::vector<std::vector<std::string>> option_sets = {
      {}, {"--ascii"}, {"--lf", "--exact"}, {"--skip=5", "--length=70001"}};
  const std::string bytes = random_bytes(2 * kPiece + 40, 43);
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8},
        std::size_t{33}, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 40}) {
    TempDir dir;
    write_file(dir / "in", bytes.substr(0, size));
    for (std::vector<std::string> options : option_sets) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " +
                   testing::PrintToString(options));
      options.insert(options.begin(), {"-q", "--anchored"});
      std::vector<std::string> args = options;
      args.insert(args.end(), {"in", "unbuffered"});
      ASSERT_EQ(run_in(dir, dumphex(), args).status, 0);
      args = options;
      args.insert(args.end(), {"--buffered", "in", "buffered"});
      ASSERT_EQ(run_in(dir, dumphex(), args).status, 0);
      EXPECT_TRUE(read_file(dir / "buffered") == read_file(dir / "unbuffered"));
      args = {"-c", "cat in | \"$@\" - piped", "sh"};
      for (const std::string &word : command_for(dumphex().exe))
        args.push_back(word);
      args.insert(args.end(), options.begin(), options.end());
      args.push_back("--buffered");
      RunResult piped = run_executable("/bin/sh", args, in_folder(dir.path()));
      ASSERT_EQ(piped.status, 0) << piped.errors;
      EXPECT_TRUE(read_file(dir / "piped") == read_file(dir / "unbuffered"));
    }
  }
}

// It implies --exact: the listing packs back to the bytes, no 00 filler.
TEST(Anchored, TheListingPacksBackToTheBytes) {
  for (std::size_t size : {0u, 1u, 8u, 9u, 31u, 32u, 33u, 4099u}) {
    SCOPED_TRACE(size);
    const std::string bytes = random_bytes(size, 44);
    for (const char *text : {"--lf", "--ascii"}) {
      TempDir dir;
      write_file(dir / "hex", listing_of(bytes, {"--anchored", text}));
      RunResult r = run_in(dir, packhex(), {"-q", "hex", "back"});
      ASSERT_EQ(r.status, 0) << r.errors;
      EXPECT_TRUE(read_file(dir / "back") == bytes);
    }
  }
}

} // namespace
