// The ways past the line rule: a line of one token, a byte a line, gives
// what take_line_bytes gives, for every line of one or two bytes; the lines
// of a chunk are taken as the line-by-line loop would take them, and left
// where it must decide: a fault, the last line, a line the chunk does not
// hold, a full block.
#include "chunk_lines.h"
#include "column_line.h"
#include "listing_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

TEST(ColumnLine, EveryLineOfOneOrTwoBytesAsTheRuleHasIt) {
  for (int n = 1; n <= 2; ++n)
    for (int code = 0; code < (n == 1 ? 256 : 65536); ++code) {
      std::string line;
      line += static_cast<char>(n == 1 ? code : code >> 8);
      if (n == 2) line += static_cast<char>(code & 0xFF);
      int value = column_line_value(line);
      if (value < 0) continue;
      PendingBytes pending;
      ASSERT_FALSE(take_line_bytes(line, pending)) << code;
      ASSERT_EQ(pending_view(pending), std::string(1, static_cast<char>(value)))
          << code;
    }
  EXPECT_EQ(column_line_value("aB"), 0xAB);
  EXPECT_EQ(column_line_value("7"), 7);
  EXPECT_LT(column_line_value("7 "), 0); // the rule's, not the column's
  EXPECT_LT(column_line_value(""), 0);
  EXPECT_LT(column_line_value("ABC"), 0);
}

// A chunk of the given text, as the reader leaves it after a read.
struct Chunk {
  LineInput input;
  explicit Chunk(const std::string &text) {
    if (text.size() > input.chunk.size()) throw std::length_error("chunk");
    std::memcpy(input.chunk.data(), text.data(), text.size());
    input.chunk_length = text.size();
  }
};

struct Taken {
  std::size_t lines, position;
  std::string bytes;
};

Taken take_all(const std::string &text, std::size_t block = 1 << 20,
               LabelCheck check = {}) {
  Chunk c(text);
  PendingBytes pending;
  ChunkGuess guess;
  std::size_t lines = take_chunk_lines(c.input, pending, block, guess, check);
  return {lines, c.input.chunk_position, std::string(pending_view(pending))};
}

TEST(ChunkLines, TakesWhatTheLoopTakesAndStopsWhereItMustDecide) {
  struct Case {
    std::string text;
    std::size_t lines, position;
    std::string bytes;
  };
  const Case cases[] = {
      // Dump lines, a hand-written one and an empty one; the last line is
      // the loop's: the chunk does not hold the byte after its end.
      {"AB CD\r\n01 02\r\n\r\n1 0002\r\nEF\r\n", 4, 24,
       "\xAB\xCD\x01\x02\x01\x02"},
      // Tokens with leading zeros, eight and more of them.
      {"000000AB 0041 7 000\r\n0000000000000001\r\n.", 2, 39,
       std::string("\xAB\x41\x07\x00\x01", 5)},
      // All as wide as the first: a fixed stride apart.
      {"000000AB 0000001F 00000000\r\n0041 0042\r\n.", 2, 39,
       std::string("\xAB\x1F\x00\x41\x42", 5)},
      // A fault: the line is left, nothing of it pending.
      {"AB\r\nCD\r\nXY\r\nEF\r\n", 2, 8, "\xAB\xCD"},
      {"AB\r\nCD\r\n1FF\r\nEF\r\n", 2, 8, "\xAB\xCD"},
      {"AB\r\nCD\r\n00000001FF\r\nEF\r\n", 2, 8, "\xAB\xCD"},
      {"AB\r\nCD\r\n000000AB 010000CD\r\nEF\r\n", 2, 8, "\xAB\xCD"},
      // The end mark after a line makes it the last: the loop's.
      {"AB\nCD\n\x1a rest", 1, 3, "\xAB"},
      {"AB CD\r\nEF 01\r\n\x1a", 1, 7, "\xAB\xCD"},
      // Lone CR and lone LF ends, and a CR LF after a lone LF.
      {"AB\rCD\nEF\n\r\n12 34\r\n.", 5, 18, "\xAB\xCD\xEF\x12\x34"},
      // A column of bytes, then dump lines, then a column again, whose
      // last line the chunk holds without the byte after its end.
      {"ab\ncd\nef\n01 02 03\n04\n05\n06\n.", 6, 24,
       "\xAB\xCD\xEF\x01\x02\x03\x04\x05"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Taken t = take_all(c.text);
    EXPECT_EQ(t.lines, c.lines);
    EXPECT_EQ(t.position, c.position);
    EXPECT_EQ(t.bytes, c.bytes);
  }
}

// The block is full at the first line end with as many bytes pending, in
// a column of bytes and in dump lines alike.
TEST(ChunkLines, AFullBlockEndsTheRunAtALineEnd) {
  std::string column, dump;
  for (int i = 0; i < 12; ++i) { // within the 128 bytes of the chunk
    column += "41\r\n";
    dump += "41 42 43\r\n";
  }
  Taken a = take_all(column + ".", 5);
  EXPECT_EQ(a.lines, 5u);
  EXPECT_EQ(a.bytes, "AAAAA");
  Taken b = take_all(dump + ".", 5);
  EXPECT_EQ(b.lines, 2u);
  EXPECT_EQ(b.bytes, "ABCABC");
}

// With --check-addresses a label that gives another address is left for
// the loop to report; one that fits is taken.
TEST(ChunkLines, LabelsAreCheckedAgainstTheirLinesAddresses) {
  const std::string text = "/0010: AB CD\r\n/0012: EF\r\n/0014: 01\r\n.";
  Taken t = take_all(text, 1 << 20, {true, 0x10});
  EXPECT_EQ(t.lines, 2u);
  EXPECT_EQ(t.bytes, "\xAB\xCD\xEF");
  EXPECT_EQ(take_all(text).lines, 3u); // unchecked, every label is taken
}

} // namespace
