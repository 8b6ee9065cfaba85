// The console's wrap rule, number text and the error report's exact bytes.
#include "console.h"
#include "error_report.h"
#include "shown_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

namespace {

// Runs fn with a console writing into a pipe; returns what it wrote.
std::string capture(const std::function<void(Console &)> &fn,
                    int start_column = 1) {
  // fn runs to its end before anything is read, so its output must fit the pipe's own buffer. A
  // larger output would block in the write with no reader to drain it.
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  Console c;
  c.fd = fds[1];
  // Setting the column directly lets a case begin in mid-line without printing anything that would
  // then show up in the result.
  c.column = start_column;
  fn(c);
  // The write end must be closed before the loop below: read returns 0 only once no write end is
  // open, so otherwise the test would hang after the last byte.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

// Each letter takes two bytes in UTF-8, so cyrillic(11) is 22 bytes but 11 columns, which tells a
// count of characters from a count of bytes.
std::string cyrillic(int count) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s += "ж";
  return s;
}

// Columns count from 1, and column_after is where the next item would start.
struct WrapCase {
  const char *name;
  int column;
  std::string item;
  std::string expected;
  int column_after;
};

TEST(Console, WrapRule) {
  const std::string x20(20, 'x'), x11(11, 'x'), x100(100, 'x');
  const std::string cyrillic11 = cyrillic(11), cyrillic20 = cyrillic(20);
  // An item of n characters fits at column c when c + n - 1 is at most 80: 11 at column 70 end in
  // column 80, which completes the line and returns to column 1, while 12 would reach 81 and move
  // down whole. An item longer than 80 fits no line, so it starts where it stands and is split: at
  // column 50, 31 characters fill the line and the other 69 leave column 70.
  const std::vector<WrapCase> cases = {
      {"20 characters at column 70 start on the next line", 70, x20, "\n" + x20,
       21},
      {"11 characters at column 70 end in column 80", 70, x11, x11 + "\n", 1},
      {"100 characters at column 50 start there", 50, x100,
       x100.substr(0, 31) + "\n" + x100.substr(31), 70},
      {"an item of exactly 80 at column 1", 1, std::string(80, 'y'),
       std::string(80, 'y') + "\n", 1},
      {"UTF-8 counts characters, not bytes", 70, cyrillic11, cyrillic11 + "\n",
       1},
      {"20 Cyrillic letters at column 70 wrap", 70, cyrillic20,
       "\n" + cyrillic20, 21},
      {"a byte outside UTF-8 counts as one", 79, "\xff\xfe", "\xff\xfe\n", 1},
      {"a cut sequence counts byte by byte", 78, "\xd0\xe2\x82",
       "\xd0\xe2\x82\n", 1},
      {"an empty item prints nothing", 80, "", "", 80},
      {"12 characters at column 70 start on the next line", 70,
       std::string(12, 'x'), "\n" + std::string(12, 'x'), 13},
      {"an item of exactly 80 at column 2 starts on the next line", 2,
       std::string(80, 'y'), "\n" + std::string(80, 'y') + "\n", 1},
      {"300 characters at column 1 run on over four lines", 1,
       std::string(300, 'z'),
       std::string(80, 'z') + "\n" + std::string(80, 'z') + "\n" +
           std::string(80, 'z') + "\n" + std::string(60, 'z'),
       61},
      {"C1 80 is no sequence: two characters", 79, "\xc1\x80", "\xc1\x80\n", 1},
      {"C2 80 is one character", 80, "\xc2\x80", "\xc2\x80\n", 1},
  };
  for (const WrapCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The console lives inside capture, so its final column has to be copied out before fn
    // returns.
    int column_after = 0;
    std::string out = capture(
        [&](Console &con) {
          print_item(con, c.item);
          column_after = con.column;
        },
        c.column);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(column_after, c.column_after);
  }
}

// The line break is written even at column 1, be it on a fresh console or after a full line has
// already broken by itself.
TEST(Console, EndLineAlwaysEndsTheLine) {
  EXPECT_EQ(capture([](Console &c) { end_line(c); }), "\n");
  // An 80-character line followed by end line leaves an empty line.
  EXPECT_EQ(capture([](Console &c) {
              print_item(c, std::string(80, 'a'));
              end_line(c);
            }),
            std::string(80, 'a') + "\n\n");
}

TEST(Console, ClearScreenWritesNothingIntoAPipe) {
  EXPECT_EQ(capture([](Console &c) {
              clear_screen(c);
              print_item(c, "A");
            }),
            "A");
}

// The first place holds a blank or the minus, and one blank follows the digits. LLONG_MIN has no
// positive counterpart in long long, so plain negation would overflow; its text is also the
// longest here, 21 characters with the blank.
TEST(Console, NumberTextHasSignPlaceAndTrailingBlank) {
  const std::vector<std::pair<long long, std::string>> cases = {
      {0, " 0 "},         {25, " 25 "},
      {32767, " 32767 "}, {-1, "-1 "},
      {-5, "-5 "},        {-32768, "-32768 "},
      {40000, " 40000 "}, {LLONG_MIN, "-9223372036854775808 "},
  };
  for (const auto &[n, text] : cases) {
    NumberBuffer room;
    EXPECT_EQ(number_text(n, room), text) << n;
  }
}

// The text " 123 " has five characters and would end in column 82, so it moves down whole, its
// leading blank included.
TEST(Console, NumberWrapsAsOneItem) {
  EXPECT_EQ(capture([](Console &c) { print_number(c, 123); }, 78), "\n 123 ");
}

TEST(Console, ShownNameMakesEveryNameSafeToPrint) {
  struct Case {
    const char *name;
    // Codes 0 to 31 are masked in both outputs; DEL, C1 controls and malformed bytes only on a
    // terminal. A C1 control gives one question mark for its two bytes, a malformed sequence one
    // for each byte.
    std::string input, in_pipe, on_terminal;
  };
  const std::vector<Case> cases = {
      {"ASCII and Cyrillic", "a.com вход", "a.com вход", "a.com вход"},
      {"controls 0 to 31", std::string("a\0\t\x1b\x1f", 5), "a????", "a????"},
      {"code 31 alone", "a\x1f", "a?", "a?"},
      {"blank and tilde are shown beside a control", " ~\x01", " ~?", " ~?"},
      {"DEL", "a\x7f", "a\x7f", "a?"},
      {"C1 controls U+0080 and U+009F", "\xc2\x80\xc2\x9f", "\xc2\x80\xc2\x9f",
       "??"},
      {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
      {"bytes outside UTF-8", "\xff\xc0\x80", "\xff\xc0\x80", "???"},
      {"a cut sequence", "\xe2\x82", "\xe2\x82", "??"},
      {"a sequence cut by an ASCII byte",
       "\xe2\x82"
       "A",
       "\xe2\x82"
       "A",
       "??A"},
      {"the edges of three and four bytes",
       "\xe0\xa0\x80\xed\x9f\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       "\xe0\xa0\x80\xed\x9f\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       "\xe0\xa0\x80\xed\x9f\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
      {"overlong, surrogate and past U+10FFFF",
       "\xe0\x9f\xbf\xed\xa0\x80\xf0\x8f\xbf\xbf\xf4\x90\x80\x80",
       "\xe0\x9f\xbf\xed\xa0\x80\xf0\x8f\xbf\xbf\xf4\x90\x80\x80",
       "??????????????"},
      {"four bytes with a bad last one",
       "\xf3\xbf\xbf"
       "A",
       "\xf3\xbf\xbf"
       "A",
       "???A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Room for the input's byte count is enough, since a question mark replaces one or more bytes
    // and masking never lengthens a name.
    NameBuffer room = buffer_for_names(c.input.size());
    EXPECT_EQ(shown_name(c.input, false, room), c.in_pipe);
    EXPECT_EQ(shown_name(c.input, true, room), c.on_terminal);
  }
}

// The length of the well-formed UTF-8 sequence at the start of bytes, by
// the table of the Unicode standard (lead ranges with the range of their
// second byte), or 0 when there is none.
std::size_t reference_sequence(std::string_view bytes) {
  struct Row {
    unsigned char lead_low, lead_high, second_low, second_high;
    std::size_t length;
  };
  // The narrowed second-byte ranges shut out overlong forms (after E0 and F0), surrogates (after
  // ED) and values past U+10FFFF (after F4). C0, C1 and F5 to FF have no row and so give 0.
  static const Row kRows[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
      {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (const Row &r : kRows) {
    // The size is tested first, which keeps every later index in range, even for an empty text.
    if (bytes.size() < r.length || at(0) < r.lead_low || at(0) > r.lead_high)
      continue;
    // Lead ranges do not overlap, so no later row could match and the search can stop here.
    if (at(1) < r.second_low || at(1) > r.second_high) return 0;
    for (std::size_t i = 2; i < r.length; ++i)
      if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return r.length;
  }
  return 0;
}

// Every text of a lead byte (each of 80h to FFh) and up to three bytes from
// the edges of the continuation range: characters counted and names masked
// as the reference has them.
TEST(Utf8, CharactersAsTheStandardHasThem) {
  // These lie on both sides of each second-byte limit in the table, with 41 and 7F below the
  // continuation range and C0 above it.
  const unsigned char edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90,
                                 0x9F, 0xA0, 0xBF, 0xC0};
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    std::vector<std::string> texts = {std::string(1, static_cast<char>(lead))};
    for (std::size_t n = 1; n <= 3; ++n) {
      // New texts are gathered apart because growing the vector while looping over it would
      // invalidate the loop's iterators. Each lead ends with 1 + 9 + 81 + 729 = 820 texts.
      std::vector<std::string> longer;
      for (const std::string &t : texts)
        if (t.size() == n)
          for (unsigned char e : edges)
            longer.push_back(t + static_cast<char>(e));
      texts.insert(texts.end(), longer.begin(), longer.end());
    }
    for (const std::string &text : texts) {
      std::size_t length = reference_sequence(text);
      std::size_t expected_count = 0;
      std::string masked;
      // Each pass takes one character and counts it. C2 80 41 gives a masked C1 control, then the
      // letter: "?A", count 2.
      for (std::size_t i = 0; i < text.size(); ++expected_count) {
        std::size_t bytes = reference_sequence(text.substr(i));
        // The reference has no row for ASCII, so an ASCII byte comes here too; 41 stays as it is
        // and 7F is masked.
        if (bytes == 0) {
          bytes = 1;
          // A byte of no sequence is masked, unless it is ASCII.
          masked += static_cast<unsigned char>(text[i]) < 0x7F ? text[i] : '?';
        } else if (bytes == 2 && static_cast<unsigned char>(text[i]) == 0xC2 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
          masked += '?'; // a C1 control
        } else {
          masked += text.substr(i, bytes);
        }
        i += bytes;
      }
      // Where no sequence starts, character_bytes is expected to give 1, so that a caller stepping
      // through a text always moves on.
      ASSERT_EQ(character_bytes(text, 0), length ? length : 1)
          << testing::PrintToString(text);
      ASSERT_EQ(character_count(text), expected_count)
          << testing::PrintToString(text);
      NameBuffer room = buffer_for_names(text.size());
      ASSERT_EQ(shown_name(text, true, room), masked)
          << testing::PrintToString(text);
    }
  }
}

// A name never outgrows the room: one longer than the room is cut.
TEST(Utf8, ANameLongerThanTheRoomIsCut) {
  // The leading control shows that masking and cutting both happen in the same call.
  std::string name(1010, 'n');
  name[0] = '\x01';
  NameBuffer room = buffer_for_names(1000);
  std::string_view shown = shown_name(name, false, room);
  EXPECT_EQ(shown.size(), 1000u);
  EXPECT_EQ(shown.substr(0, 2), "?n");
}

// The report begins with a line break even on a fresh console. The two blanks after the code and
// the one after the position belong to the expected bytes.
TEST(ErrorReport, ExactBytes) {
  EXPECT_EQ(capture([](Console &c) {
              print_error_report(c, ErrorCode::file_not_found,
                                 FailurePosition{250});
            }),
            "\nError 53  at pgm-ctr: 250 ");
}

// end_line finishes the item's line, and the report's own leading line break then makes the empty
// one.
TEST(ErrorReport, FollowsACompletedLineWithAnEmptyLine) {
  EXPECT_EQ(capture([](Console &c) {
              print_item(c, "Трансляция");
              end_line(c);
              print_error_report(c, ErrorCode::overflow, FailurePosition{130});
            }),
            "Трансляция\n\nError 6  at pgm-ctr: 130 ");
}

} // namespace
