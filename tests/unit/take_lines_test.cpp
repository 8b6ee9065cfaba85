// Runs of lines through take_lines: the lines of a chunk are taken as the
// rule would take them one by one, and left where the loop must decide: a
// fault, the last line, a line the chunk does not hold, a full block.
#include "line_input.h"
#include "listing_line.h"
#include "listing_model.h"
#include "take_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct TakenRun {
  std::size_t lines, position;
  std::string bytes;
};

// The text of a chunk that holds it, as the loop gives it.
std::string_view chunk_text(std::string &text) {
  LineInput f;
  f.chunk = {reinterpret_cast<unsigned char *>(text.data()), text.size()};
  f.chunk_length = text.size();
  return std::string_view(text).substr(0, chunk_text_end(f));
}

// The regions of a pass with --check-addresses and --origin.
Regions checked() {
  return regions_for(true, false, true);
}

TakenRun take_all(std::string text, std::size_t block = 1 << 20,
                  LabelCheck check = {}) {
  PendingBytes pending;
  LinesTaken t = take_lines({chunk_text(text), false}, pending, block, check);
  return {t.lines, t.characters, std::string(pending_view(pending))};
}

TEST(TakeLines, TakesWhatTheLoopTakesAndStopsWhereItMustDecide) {
  struct Case {
    std::string text;
    std::size_t lines, position;
    std::string bytes;
  };
  const Case cases[] = {
      // Dump lines, a hand-written one and an empty one, to the last line
      // end.
      {"AB CD\r\n01 02\r\n\r\n1 0002\r\nEF\r\n", 5, 28,
       "\xAB\xCD\x01\x02\x01\x02\xEF"},
      // Tokens with leading zeros, eight and more of them; the line after
      // the last line end is not whole.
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
      // The end mark ends the data: a line it ends is not whole.
      {"AB\nCD\n\x1a rest", 2, 6, "\xAB\xCD"},
      {"AB CD\r\nEF 01\x1a\r\n", 1, 7, "\xAB\xCD"},
      {"\x1a\r\nAB\r\n", 0, 0, ""},
      // Lone CR and lone LF ends, and a CR LF after a lone LF.
      {"AB\rCD\nEF\n\r\n12 34\r\n.", 5, 18, "\xAB\xCD\xEF\x12\x34"},
      // A column of bytes, then dump lines, then a column again.
      {"ab\ncd\nef\n01 02 03\n04\n05\n06\n.", 7, 27,
       "\xAB\xCD\xEF\x01\x02\x03\x04\x05\x06"},
      {"ab\r\ncd\r\nef\r\n", 3, 12, "\xAB\xCD\xEF"},
      // A CR at the chunk's end may be the first half of a CR LF.
      {"ab\rcd\ref\r", 2, 6, "\xAB\xCD"},
      {"ab cd\rcd\r", 1, 6, "\xAB\xCD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TakenRun t = take_all(c.text);
    EXPECT_EQ(t.lines, c.lines);
    EXPECT_EQ(t.position, c.position);
    EXPECT_EQ(t.bytes, c.bytes);
  }
}

// The block is full at the first line end with as many bytes pending, in
// a column of bytes and in dump lines alike.
TEST(TakeLines, AFullBlockEndsTheRunAtALineEnd) {
  std::string column, dump;
  for (int i = 0; i < 12; ++i) {
    column += "41\r\n";
    dump += "41 42 43\r\n";
  }
  TakenRun a = take_all(column + ".", 5);
  EXPECT_EQ(a.lines, 5u);
  EXPECT_EQ(a.bytes, "AAAAA");
  TakenRun b = take_all(dump + ".", 5);
  EXPECT_EQ(b.lines, 2u);
  EXPECT_EQ(b.bytes, "ABCABC");
}

// With --check-addresses a label that gives another address is left for
// the loop to report; one that fits is taken.
TEST(TakeLines, LabelsAreCheckedAgainstTheirLinesAddresses) {
  const std::string text = "/0010: AB CD\r\n/0012: EF\r\n/0014: 01\r\n.";
  Regions regions = checked();
  TakenRun t = take_all(text, 1 << 20, {&regions, 0x10});
  EXPECT_EQ(t.lines, 2u);
  EXPECT_EQ(t.bytes, "\xAB\xCD\xEF");
  EXPECT_EQ(take_all(text).lines, 3u); // unchecked, every label is taken
}

// A fault on the first line of a chunk, and a label that does not fit
// where the lines before it moved the address.
TEST(TakeLines, TheFaultComesWithItsLine) {
  PendingBytes pending;
  std::string text = "41 4G 42\r\n43\r\n.";
  LinesTaken t = take_lines({chunk_text(text), false}, pending, 1 << 20, {});
  EXPECT_EQ(t.lines, 0u);
  EXPECT_EQ(t.characters, 0u);
  EXPECT_EQ(t.fault.kind, Fault::not_a_hex_digit);
  EXPECT_EQ(t.stopped_at, "41 4G 42");
  EXPECT_EQ(fault_token(t.fault, t.stopped_at), "4G");
  EXPECT_EQ(pending.size, 0u);
  std::string labelled = "41\r\n42\r\n/0003: 43\r\n/0003: 44\r\n.";
  PendingBytes more;
  Regions regions = checked();
  t = take_lines({chunk_text(labelled), false}, more, 1 << 20, {&regions, 1});
  EXPECT_EQ(t.lines, 3u);
  EXPECT_EQ(t.fault.kind, Fault::address_mismatch);
  EXPECT_EQ(t.stopped_at, "/0003: 44");
  EXPECT_EQ(pending_view(more), "ABC");
}

// Lines of every shape the fast ways take and of those they leave, in any
// order, with any line ends: a run of them gives what the rule gives line
// by line, up to the first fault or the last line, which it leaves.
TEST(TakeLines, ARunGivesWhatTheRuleGivesLineByLine) {
  const std::vector<std::string> shapes = {
      "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ",
      "a0 b1 c2 d3 e4 f5 06 17 28 39 4a 5b 6c 7d 8e 9f",
      "41 42 43",
      "",
      "7F",
      "7",
      "1 2 3 a b c",
      "000000AB 0000001F 00000000",
      "0041 0042",
      "0041 7 000",
      "/0100: 41 42 43 ",
      "  41\t 42  ",
      "41 42 ; |AB|",
      "; a comment 4G",
      "# 41",
      "41 4G",
      "0041 1141 0042",
      "100",
      "AB CD EF 01 23 45 67 89 AB CD EF 01 23 45 67 89 AB CD EF",
  };
  const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::vector<std::string> lines;
    int n = static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i) {
      // Runs of one shape, as listings have them, and mixes.
      const std::string &line =
          shapes[random() % 4 == 0
                     ? random() % shapes.size()
                     : static_cast<std::size_t>(round) % shapes.size()];
      lines.push_back(line);
      // A lone CR before an empty line ended by an LF would make one CR LF.
      std::string end = ends[random() % ends.size()];
      if (line.empty() && end == "\n" && text.ends_with('\r')) end = "\r\n";
      text += line + end;
    }
    text += "."; // the last line, which no run takes
    SCOPED_TRACE(testing::PrintToString(text));
    std::size_t block = random() % 2 ? 1 << 20 : random() % 64 + 1;
    PendingBytes pending;
    LinesTaken t = take_lines({chunk_text(text), false}, pending, block, {});
    // The rule, line by line, as the model cuts the lines.
    PendingBytes expected;
    std::size_t taken = 0;
    LineFault fault;
    for (const std::string &line : lines) {
      if (expected.size >= block) break;
      fault = line_bytes_by_rule(line, expected);
      if (fault) break;
      ++taken;
    }
    ASSERT_EQ(t.lines, taken);
    ASSERT_EQ(pending_view(pending), pending_view(expected));
    ASSERT_EQ(t.fault.kind, fault.kind);
    if (fault) {
      ASSERT_EQ(t.stopped_at, lines[taken]);
    }
  }
}

} // namespace
