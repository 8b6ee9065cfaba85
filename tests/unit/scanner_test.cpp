// The scanner's contract: the token, scan position and current character
// that each operation leaves behind, including past the end of the text,
// and the fast path's take_next_token held to it.
#include "line_shapes.h"
#include "scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Op { take, skip_seps, skip_tok };

struct Step {
  Op op;
  std::string token;    // expected token after the step
  std::size_t position; // expected scan position
  int current;          // expected current character
};

struct Case {
  const char *name;
  std::string text;
  std::vector<Step> steps;
};

void apply(Scanner &s, Op op) {
  switch (op) {
  case Op::take:
    take_token(s);
    break;
  case Op::skip_seps:
    skip_separators(s);
    break;
  case Op::skip_tok:
    skip_token(s);
    break;
  }
}

const std::vector<Case> kCases = {
    {"empty text: take moves nothing", "", {{Op::take, "", 1, kNoCharacter}}},
    {"empty text: skip separators moves to 2 and keeps empty",
     "",
     {{Op::skip_seps, "", 2, kNoCharacter}}},
    {"AB: token runs to the end, current stays B",
     "AB",
     {{Op::take, "AB", 3, 'B'}, {Op::skip_seps, "AB", 3, 'B'}}},
    {"AB two blanks CD",
     "AB  CD",
     {{Op::take, "AB", 3, ' '},
      {Op::skip_seps, "AB", 5, 'C'},
      {Op::take, "CD", 7, 'D'}}},
    {"AB one blank: stops on the blank at the length",
     "AB ",
     {{Op::take, "AB", 3, ' '}}},
    {"AB two blanks: skip runs past, take is then empty",
     "AB  ",
     {{Op::take, "AB", 3, ' '},
      {Op::skip_seps, "AB", 5, ' '},
      {Op::take, "", 5, ' '}}},
    {"leading blank: take right away is empty",
     " A",
     {{Op::take, "", 1, ' '},
      {Op::skip_seps, "", 2, 'A'},
      {Op::take, "A", 3, 'A'}}},
    {"leading tab", "\tA", {{Op::take, "", 1, '\t'}}},
    {"leading !", "!A", {{Op::take, "", 1, '!'}}},
    {"! separates",
     "A!B",
     {{Op::take, "A", 2, '!'},
      {Op::skip_seps, "A", 3, 'B'},
      {Op::take, "B", 4, 'B'}}},
    {"# is a token character", "#1", {{Op::take, "#1", 3, '1'}}},
    {"double quotes are separators",
     "\"a b\"",
     {{Op::skip_seps, "", 2, 'a'},
      {Op::take, "a", 3, ' '},
      {Op::skip_seps, "a", 4, 'b'},
      {Op::take, "b", 5, '"'}}},
    {"bytes 128 to 255 are token characters",
     "\xd0\xb0\xff",
     {{Op::take, "\xd0\xb0\xff", 4, 0xff}}},
    {"tab, CR and 1Ah separate",
     "A\tB\rC\x1a"
     "D",
     {{Op::take, "A", 2, '\t'},
      {Op::skip_seps, "A", 3, 'B'},
      {Op::take, "B", 4, '\r'},
      {Op::skip_seps, "B", 5, 'C'},
      {Op::take, "C", 6, 0x1a},
      {Op::skip_seps, "C", 7, 'D'}}},
    {"a long run of separators",
     "A" + std::string(40, ' ') + "B",
     {{Op::take, "A", 2, ' '},
      {Op::skip_seps, "A", 42, 'B'},
      {Op::take, "B", 43, 'B'}}},
    {"skip token at a separator moves nothing",
     " A",
     {{Op::skip_tok, "", 1, ' '}}},
    {"skip token leaves the token as it was",
     "AB CD",
     {{Op::take, "AB", 3, ' '},
      {Op::skip_seps, "AB", 4, 'C'},
      {Op::skip_tok, "AB", 6, 'D'}}},
    {"skip separators again past the end adds one each time",
     "A ",
     {{Op::take, "A", 2, ' '},
      {Op::skip_seps, "A", 3, ' '},
      {Op::skip_seps, "A", 4, ' '}}},
};

TEST(Scanner, OperationsLeaveTheStatesTheCallersRelyOn) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    Scanner s;
    start_scan(s, c.text);
    EXPECT_EQ(s.length, c.text.size());
    EXPECT_EQ(s.position, 1u);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      apply(s, c.steps[i].op);
      EXPECT_EQ(s.token, c.steps[i].token);
      EXPECT_EQ(s.position, c.steps[i].position);
      EXPECT_EQ(s.current, c.steps[i].current);
    }
  }
}

// Every text of up to five bytes drawn from the edges of the two classes:
// code 0 and 34 (separators), 35, 127, A2h and FFh (token characters).
std::vector<std::string> texts_of_class_edges() {
  const std::string edges("\0\x22\x23\x7f\xa2\xff", 6);
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0; texts.back().size() < 5;) {
    std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (char c : edges)
        texts.push_back(texts[i] + c);
    from = to;
  }
  return texts;
}

// The fast path's take_next_token_by_words leaves the state that
// take_next_token leaves (skip separators, then take token unless past the
// end): after every start and every mix of the scanner's operations, over
// every text of class edges and a few longer ones.
TEST(Scanner, WordTestIsTakeNextToken) {
  std::vector<std::string> texts = texts_of_class_edges();
  for (const char *longer :
       {"AB  CD", "A!B",
        "\tA\x1a"
        "B  ",
        "\xd0\xb0 \xff", "# 1 ;", "AB CD EF", " AB CD ", " \t\r\nX"})
    texts.push_back(longer);
  for (const std::string &text : texts) {
    for (int lead = 0; lead < 8; ++lead) { // 3 bits: which ops come first
      Scanner a, b;
      start_scan(a, text);
      for (int bit = 0; bit < 3; ++bit) {
        Op op = (lead >> bit) & 1 ? Op::skip_seps : Op::take;
        apply(a, op);
      }
      b = a;
      for (int round = 0; round < 5; ++round) {
        bool took = take_next_token_by_words(a);
        bool expected = take_next_token(b);
        ASSERT_TRUE(took == expected && a.position == b.position &&
                    a.current == b.current && a.token == b.token &&
                    a.token.data() == b.token.data())
            << testing::PrintToString(text) << " lead " << lead << " round "
            << round << ": position " << a.position << " vs " << b.position
            << ", current " << a.current << " vs " << b.current << ", token "
            << testing::PrintToString(std::string(a.token)) << " vs "
            << testing::PrintToString(std::string(b.token));
      }
    }
  }
}

TEST(Scanner, StartScanKeepsTheTokenAndDoesNotSkip) {
  Scanner s;
  start_scan(s, "AB");
  take_token(s);
  start_scan(s, " X");
  EXPECT_EQ(s.token, "AB");
  EXPECT_EQ(s.current, ' ');
}

} // namespace
