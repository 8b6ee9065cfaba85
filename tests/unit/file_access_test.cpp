// File access: line reading at CR and LF line ends, record reading with zero
// fill, the errno table, and the refusals that protect the user's files.
#include "file_access.h"
#include "test_support.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr FailurePosition kHere{1};

// The error code a call raises, or 0 when it raises none.
template <typename F> int code_of(F &&f) {
  try {
    f();
  } catch (const Stop &stop) {
    EXPECT_EQ(stop.kind, StopKind::error_report);
    return static_cast<int>(stop.code);
  }
  return 0;
}

struct Line {
  std::string text;
  bool end_after; // the end-of-input test right after this line
};

struct ReadLineCase {
  const char *name;
  std::string bytes;
  std::vector<Line> lines;
};

const std::vector<ReadLineCase> kReadLineCases = {
    {"CR LF after each line", "A\r\nB\r\n", {{"A", false}, {"B", true}}},
    {"no line end after the last", "A\r\nB", {{"A", false}, {"B", true}}},
    {"an empty line last",
     "A\r\nB\r\n\r\n",
     {{"A", false}, {"B", false}, {"", true}}},
    {"every LF after a CR belongs to its line end",
     "A\r\n\nB\r",
     {{"A", false}, {"B", true}}},
    {"LF line ends", "A\nB\n", {{"A", false}, {"B", true}}},
    {"two LFs give an empty line",
     "A\n\nB",
     {{"A", false}, {"", false}, {"B", true}}},
    {"LF then CR give an empty line",
     "A\n\rB\r\n",
     {{"A", false}, {"", false}, {"B", true}}},
    {"a bare CR", "A\r", {{"A", true}}},
    {"the end mark ends the data",
     "A\r\n\x1a"
     "B\r\n",
     {{"A", true}}},
    {"300 characters in one line",
     std::string(300, 'x') + "\r\n",
     {{std::string(300, 'x'), true}}},
    {"a line end split across two blocks",
     std::string(127, 'x') + "\r\nB",
     {{std::string(127, 'x'), false}, {"B", true}}},
    {"an end mark at the start of the second block",
     std::string(128, 'y') + "\x1a"
                             "Z",
     {{std::string(128, 'y'), true}}},
    {"bytes 00 and FF stay in the line",
     std::string("\0\xff", 2),
     {{std::string("\0\xff", 2), true}}},
};

TEST(ReadLine, HandsOutLinesAndTheEndOfInput) {
  for (const ReadLineCase &c : kReadLineCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "in", c.bytes);
    OpenFile f;
    open_for_line_reading(f, dir / "in", kHere);
    std::string buffer;
    for (const Line &expected : c.lines) {
      std::string_view line = read_line(f, buffer, kHere);
      EXPECT_EQ(end_of_input(f, kHere), expected.end_after);
      EXPECT_EQ(line, expected.text); // the view holds across the end test
    }
  }
}

// Text bytes next to the line-end bytes in code, and above 7Fh.
std::string text_of_length(std::size_t n) {
  const std::string text =
      "0123456789ABCDEF \t\x0b\x0c\x19\x1b\x8a\x8d\x9a\xff";
  std::string line;
  for (std::size_t i = 0; i < n; ++i)
    line += text[(i * 7 + n) % text.size()];
  return line;
}

std::vector<std::string> read_all_lines(const std::string &bytes) {
  TempDir dir;
  write_file(dir / "in", bytes);
  OpenFile f;
  open_for_line_reading(f, dir / "in", kHere);
  std::vector<std::string> lines;
  std::string buffer;
  bool end = end_of_input(f, kHere);
  while (!end) {
    std::string_view line = read_line(f, buffer, kHere);
    end = end_of_input(f, kHere); // the view holds across the end test
    lines.emplace_back(line);
  }
  return lines;
}

// Lines of every length from 0 to 300 put every line end at every place of
// the 128-byte chunks and of the blocks searched within them.
TEST(ReadLine, EveryLineEndAtEveryPlaceOfAChunk) {
  for (std::string end : {"\r\n", "\n", "\r", "\r\n\n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t n = 0; n <= 300; ++n) {
      expected.push_back(text_of_length(n));
      bytes += expected.back() + end;
    }
    EXPECT_TRUE(read_all_lines(bytes) == expected);
  }
}

TEST(ReadLine, AnEndMarkAtEveryPlaceOfAChunk) {
  for (std::size_t n = 0; n <= 300; ++n) {
    SCOPED_TRACE(n);
    std::string line = text_of_length(n);
    std::vector<std::string> expected;
    if (n > 0) expected.push_back(line);
    EXPECT_TRUE(read_all_lines(line + "\x1a" + "41\r\n") == expected);
  }
}

TEST(ReadLine, NoLineInAnEmptyFileOrBeforeAnEndMark) {
  for (std::string bytes : {std::string(), std::string("\x1a"
                                                       "A\r\n")}) {
    TempDir dir;
    write_file(dir / "in", bytes);
    OpenFile f;
    open_for_line_reading(f, dir / "in", kHere);
    EXPECT_TRUE(end_of_input(f, kHere));
  }
}

// A byte-order mark at the very start is skipped, also when a FIFO hands
// it out in pieces; anything else stays.
TEST(ReadLine, SkipsAByteOrderMarkAtTheStart) {
  struct Case {
    const char *name;
    std::string first, rest; // written before the open, and after it
    std::string line;
  };
  const std::vector<Case> cases = {
      {"whole",
       "\xef\xbb\xbf"
       "41\r\n",
       "", "41"},
      {"in pieces", "\xef",
       "\xbb\xbf"
       "41\r\n",
       "41"},
      {"a start only, then the end", "\xef", "", "\xef"},
      {"a start only", "\xef\xbb", "41\r\n",
       "\xef\xbb"
       "41"},
      {"none", "41", "\r\n", "41"},
      {"in the middle", "4\xef\xbb\xbf", "1\r\n",
       "4\xef\xbb\xbf"
       "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    int writer = open((dir / "fifo").c_str(), O_RDWR);
    ASSERT_EQ(write(writer, c.first.data(), c.first.size()),
              static_cast<ssize_t>(c.first.size()));
    OpenFile f;
    open_for_line_reading(f, dir / "fifo", kHere);
    if (!c.rest.empty()) {
      ASSERT_EQ(write(writer, c.rest.data(), c.rest.size()),
                static_cast<ssize_t>(c.rest.size()));
    }
    close(writer);
    skip_byte_order_mark(f, kHere);
    std::string buffer;
    std::string_view line = read_line(f, buffer, kHere);
    EXPECT_TRUE(end_of_input(f, kHere));
    EXPECT_EQ(line, c.line);
  }
}

TEST(ReadRecord, ZeroFillsPastTheEnd) {
  TempDir dir;
  std::string bytes = random_bytes(20, 1);
  write_file(dir / "in", bytes);
  OpenFile f;
  open_for_record_reading(f, dir / "in", kHere);
  EXPECT_EQ(file_length(f, kHere), 20u);
  auto record_text = [&] {
    return std::string(f.record.begin(), f.record.end());
  };
  read_record(f, 1, kHere);
  EXPECT_EQ(record_text(), bytes.substr(0, 16));
  read_record(f, 2, kHere);
  EXPECT_EQ(record_text(), bytes.substr(16) + std::string(12, '\0'));
  read_record(f, 3, kHere);
  EXPECT_EQ(record_text(), std::string(16, '\0'));
}

TEST(OpenFile, RefusalsAndTheirCodes) {
  TempDir dir;
  write_file(dir / "file", "x");
  mkdir((dir / "folder").c_str(), 0755);
  mkfifo((dir / "fifo").c_str(), 0644);
  OpenFile none;
  struct Case {
    const char *name;
    std::function<void(OpenFile &)> open;
    int code;
  };
  const std::vector<Case> cases = {
      {"empty name, record reading",
       [&](OpenFile &f) { open_for_record_reading(f, "", kHere); }, 64},
      {"empty name, line reading",
       [&](OpenFile &f) { open_for_line_reading(f, "", kHere); }, 64},
      {"empty name, writing",
       [&](OpenFile &f) { open_for_writing(f, "", none, kHere); }, 64},
      {"missing file",
       [&](OpenFile &f) { open_for_record_reading(f, dir / "nope", kHere); },
       53},
      {"missing bare name in the current folder",
       [&](OpenFile &f) { open_for_line_reading(f, "hexpair-none", kHere); },
       53},
      {"missing folder",
       [&](OpenFile &f) { open_for_line_reading(f, dir / "no/x", kHere); }, 76},
      {"missing folder, writing",
       [&](OpenFile &f) { open_for_writing(f, dir / "no/x", none, kHere); },
       76},
      {"a file used as a folder",
       [&](OpenFile &f) { open_for_line_reading(f, dir / "file/x", kHere); },
       76},
      {"a folder for record reading",
       [&](OpenFile &f) { open_for_record_reading(f, dir / "folder", kHere); },
       75},
      {"a FIFO for record reading",
       [&](OpenFile &f) { open_for_record_reading(f, dir / "fifo", kHere); },
       75},
      {"a folder for writing",
       [&](OpenFile &f) { open_for_writing(f, dir / "folder", none, kHere); },
       75},
      {"a FIFO with no reader for writing",
       [&](OpenFile &f) { open_for_writing(f, dir / "fifo", none, kHere); },
       71},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile f;
    EXPECT_EQ(code_of([&] { c.open(f); }), c.code);
    EXPECT_EQ(f.mode, OpenMode::closed);
  }
  EXPECT_FALSE(file_exists(dir / "nope"));
}

TEST(OpenFile, WritingRefusesTheOpenInputByAnyName) {
  TempDir dir;
  write_file(dir / "in", "keep");
  link((dir / "in").c_str(), (dir / "hard").c_str());
  symlink((dir / "in").c_str(), (dir / "soft").c_str());
  OpenFile input;
  open_for_line_reading(input, dir / "in", kHere);
  for (std::string name : {"in", "hard", "soft", "./in"}) {
    SCOPED_TRACE(name);
    OpenFile out;
    EXPECT_EQ(code_of([&] { open_for_writing(out, dir / name, input, kHere); }),
              75);
  }
  EXPECT_EQ(read_file(dir / "in"), "keep");
}

TEST(WriteText, BytesGoOutUnchangedAndAtOnce) {
  TempDir dir;
  OpenFile none, f;
  open_for_writing(f, dir / "out", none, kHere);
  std::string bytes("\0\r\n\x1a\xff", 5);
  write_text(f, bytes, kHere);
  EXPECT_EQ(read_file(dir / "out"), bytes); // nothing held back
  write_line_end(f, kHere);
  close_file(f, kHere);
  EXPECT_EQ(read_file(dir / "out"), bytes + "\r\n");
}

TEST(CloseFile, ReleasesTheDescriptorOnceAndOnlyOnce) {
  TempDir dir;
  write_file(dir / "in", "A\r\n");
  for (bool quietly : {false, true}) {
    SCOPED_TRACE(quietly ? "close_quietly" : "close_file");
    OpenFile f;
    open_for_line_reading(f, dir / "in", kHere);
    int fd = f.fd;
    ASSERT_NE(fcntl(fd, F_GETFD), -1);
    if (quietly)
      close_quietly(f);
    else
      close_file(f, kHere);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1); // the descriptor is gone
    EXPECT_EQ(errno, EBADF);
    // A second close must not close a descriptor that has the number now.
    int other = open((dir / "in").c_str(), O_RDONLY);
    ASSERT_EQ(other, fd);
    close_file(f, kHere);
    close_quietly(f);
    EXPECT_NE(fcntl(other, F_GETFD), -1);
    close(other);
  }
}

TEST(ErrorCodeFor, SortsErrnoIntoTheTable) {
  const std::vector<std::pair<int, int>> cases = {
      {EACCES, 75}, {EPERM, 75}, {EISDIR, 75}, {ETXTBSY, 75},   {EMFILE, 67},
      {ENFILE, 67}, {EROFS, 70}, {ENOSPC, 61}, {EDQUOT, 61},    {EFBIG, 61},
      {EIO, 72},    {ENXIO, 71}, {ENODEV, 71}, {ENOMEDIUM, 71}, {ENOTDIR, 76},
      {EINVAL, 51}, {ELOOP, 51}, {ENOENT, 53},
  };
  for (auto [err, code] : cases)
    EXPECT_EQ(static_cast<int>(error_code_for(err)), code) << err;
}

} // namespace
