// Line reading: CR LF, lone CR and lone LF line ends, the end mark, the
// byte-order mark, and every line end at every place of a chunk, read with
// and without the quick way, and for both line-end searches.
#include "code_of.h"
#include "line_input.h"
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    {"an LF after a CR LF ends a line of its own",
     "A\r\n\nB\r",
     {{"A", false}, {"", false}, {"B", true}}},
    {"an LF after a CR LF at the very end",
     "A\r\n\n",
     {{"A", false}, {"", true}}},
    {"LF line ends", "A\nB\n", {{"A", false}, {"B", true}}},
    {"two LFs give an empty line",
     "A\n\nB",
     {{"A", false}, {"", false}, {"B", true}}},
    {"LF then CR give an empty line",
     "A\n\rB\r\n",
     {{"A", false}, {"", false}, {"B", true}}},
    {"lone CRs", "A\r\rB\r", {{"A", false}, {"", false}, {"B", true}}},
    {"a bare CR", "A\r", {{"A", true}}},
    {"the end mark ends the data",
     "A\r\n\x1a"
     "B\r\n",
     {{"A", true}}},
    {"300 characters in one line",
     std::string(300, 'x') + "\r\n",
     {{std::string(300, 'x'), true}}},
    {"a line end split across two chunks",
     std::string(127, 'x') + "\r\nB",
     {{std::string(127, 'x'), false}, {"B", true}}},
    {"a CR LF and an LF split across two chunks",
     std::string(126, 'x') + "\r\n\nB",
     {{std::string(126, 'x'), false}, {"", false}, {"B", true}}},
    // The last chunk is shorter than the one before, whose byte just past
    // the last one's end is an LF: it is no longer data.
    {"a lone CR at the end, past it an LF of the chunk before",
     "; comment\n" + std::string(117, 'x') + "\n41 42 43\r",
     {{"; comment", false},
      {std::string(117, 'x'), false},
      {"41 42 43", true}}},
    // A NUL byte is text, also first in a chunk.
    {"a NUL first in the next chunk, inside a line",
     std::string(128, 'x') + std::string("\0y\r\nB", 5),
     {{std::string(128, 'x') + std::string("\0y", 2), false}, {"B", true}}},
    {"a NUL first in the next chunk, first in a line",
     std::string(126, 'x') + "\r\n" + std::string("\0y", 2),
     {{std::string(126, 'x'), false}, {std::string("\0y", 2), true}}},
    {"an end mark at the start of the second chunk",
     std::string(128, 'y') + "\x1a"
                             "Z",
     {{std::string(128, 'y'), true}}},
    {"bytes 00 and FF stay in the line",
     std::string("\0\xff", 2),
     {{std::string("\0\xff", 2), true}}},
};

struct LineRead {
  std::string_view line;
  bool end; // the end-of-input test right after the line
};

// The next line and the end-of-input test after it.
LineRead next_line(LineInput &f, std::string &buffer) {
  std::string_view line = read_line(f, buffer, kHere);
  return {line, end_of_input(f, kHere)};
}

TEST(ReadLine, HandsOutLinesAndTheEndOfInput) {
  for (const ReadLineCase &c : kReadLineCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = dir / "in";
    write_file(name, c.bytes);
    LineInput f;
    open_for_line_reading(f, name, kHere);
    std::string buffer;
    for (const Line &expected : c.lines) {
      LineRead read = next_line(f, buffer);
      EXPECT_EQ(read.end, expected.end_after);
      EXPECT_EQ(read.line, expected.text); // the view holds past the test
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
  const std::string name = dir / "in";
  write_file(name, bytes);
  LineInput f;
  open_for_line_reading(f, name, kHere);
  std::vector<std::string> lines;
  std::string buffer;
  bool end = end_of_input(f, kHere);
  while (!end) {
    LineRead read = next_line(f, buffer);
    end = read.end;
    lines.emplace_back(read.line); // the view holds across the end test
  }
  return lines;
}

// Lines of every length from 0 to 300 put every line end at every place of
// the 128-byte chunks and of the blocks searched within them.
TEST(ReadLine, EveryLineEndAtEveryPlaceOfAChunk) {
  for (std::string end : {"\r\n", "\n", "\r"}) {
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

// The text of a chunk whose lines may be taken as they stand: all of it
// but a CR at its very end.
TEST(ChunkText, AllButACrAtItsEnd) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},       {"ab", 2},   {"ab\rc", 4}, {"ab\r", 2},
      {"ab\r\n", 4}, {"ab\n", 3}, {"\r", 0},    {"ab\r\r", 3},
  };
  for (const auto &[text, end] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string chunk = "xy" + text; // from a position past the chunk's start
    LineInput f;
    f.chunk = {reinterpret_cast<unsigned char *>(chunk.data()), chunk.size()};
    f.chunk_length = chunk.size();
    f.chunk_position = 2;
    EXPECT_EQ(chunk_text_end(f), 2 + end);
  }
}

// Each search, from every start to every length of a buffer with one line
// end at every place, or none, gives what a byte-by-byte look gives.
using Search = std::size_t (*)(const unsigned char *, std::size_t, std::size_t);

// Text bytes, and text with bytes just around the line-end ones (09h, 0Bh,
// 19h, 1Bh), which a word test must not mistake and must not let hide one.
const std::string kTextOnly(40, 'x');

void check_search(Search search) {
  for (const std::string &text : {text_of_length(40), kTextOnly})
    for (int end : {int{'\r'}, int{'\n'}, int{kEndMark}, 0}) {
      for (std::size_t at = 0; at < 40; ++at) {
        std::string bytes = text;
        if (end != 0) bytes[at] = static_cast<char>(end);
        const auto *data =
            reinterpret_cast<const unsigned char *>(bytes.data());
        for (std::size_t from = 0; from <= bytes.size(); ++from)
          for (std::size_t length = from; length <= bytes.size(); ++length)
            ASSERT_EQ(search(data, from, length),
                      find_line_end_bytewise(data, from, length))
                << "end " << end << " at " << at << ", from " << from << " to "
                << length;
      }
    }
}

TEST(LineEndSearch, EveryWayFindsTheFirstLineEnd) {
  check_search(find_line_end); // the one the programs use
  check_search(find_line_end_by_words);
#ifdef __SSE2__
  check_search(find_line_end_sse2);
#endif
}

// The word test passes over eight bytes only when none of them is below
// 1Bh: a word of text is never looked at byte by byte, and a word with any
// byte that could be a line end always is, at each of its eight places.
TEST(LineEndSearch, TheWordTestTellsTextFromWhatMayEndALine) {
  for (int text = 0x1B; text < 256; ++text) {
    const std::uint64_t word =
        std::uint64_t{0x0101010101010101} * static_cast<unsigned>(text);
    EXPECT_FALSE(may_hold_line_end(word)) << "text " << text;
    for (int low = 0; low < 0x1B; ++low)
      for (int place = 0; place < 8; ++place) {
        std::uint64_t with = word & ~(std::uint64_t{0xFF} << (8 * place));
        with |= std::uint64_t(static_cast<unsigned>(low)) << (8 * place);
        ASSERT_TRUE(may_hold_line_end(with))
            << "text " << text << ", byte " << low << " at " << place;
      }
  }
}

TEST(ReadLine, NoLineInAnEmptyFileOrBeforeAnEndMark) {
  for (std::string bytes : {std::string(), std::string("\x1a"
                                                       "A\r\n")}) {
    TempDir dir;
    const std::string name = dir / "in";
    write_file(name, bytes);
    LineInput f;
    open_for_line_reading(f, name, kHere);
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
    const std::string name = dir / "fifo";
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    int writer = open(name.c_str(), O_RDWR);
    ASSERT_EQ(write(writer, c.first.data(), c.first.size()),
              static_cast<ssize_t>(c.first.size()));
    LineInput f;
    open_for_line_reading(f, name, kHere);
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

} // namespace
