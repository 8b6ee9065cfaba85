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
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  Console c;
  c.fd = fds[1];
  c.column = start_column;
  fn(c);
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

std::string cyrillic(int count) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s += "ж";
  return s;
}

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
  };
  for (const WrapCase &c : cases) {
    SCOPED_TRACE(c.name);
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

TEST(Console, NumberTextHasSignPlaceAndTrailingBlank) {
  const std::vector<std::pair<long long, std::string>> cases = {
      {0, " 0 "},         {25, " 25 "},
      {32767, " 32767 "}, {-1, "-1 "},
      {-5, "-5 "},        {-32768, "-32768 "},
      {40000, " 40000 "}, {LLONG_MIN, "-9223372036854775808 "},
  };
  for (const auto &[n, text] : cases) {
    NumberRoom room;
    EXPECT_EQ(number_text(n, room), text) << n;
  }
}

TEST(Console, NumberWrapsAsOneItem) {
  EXPECT_EQ(capture([](Console &c) { print_number(c, 123); }, 78), "\n 123 ");
}

TEST(Console, ShownNameMakesEveryNameSafeToPrint) {
  struct Case {
    const char *name;
    std::string input, in_pipe, on_terminal;
  };
  const std::vector<Case> cases = {
      {"plain and Cyrillic", "a.com вход", "a.com вход", "a.com вход"},
      {"controls 0 to 31", std::string("a\0\t\x1b\x1f", 5), "a????", "a????"},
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
    NameRoom room;
    EXPECT_EQ(shown_name(c.input, false, room), c.in_pipe);
    EXPECT_EQ(shown_name(c.input, true, room), c.on_terminal);
  }
}

TEST(ErrorReport, ExactBytes) {
  EXPECT_EQ(capture([](Console &c) {
              print_error_report(c, ErrorCode::file_not_found,
                                 FailurePosition{250});
            }),
            "\nError 53  at pgm-ctr: 250 ");
}

TEST(ErrorReport, FollowsACompletedLineWithAnEmptyLine) {
  EXPECT_EQ(capture([](Console &c) {
              print_item(c, "Трансляция");
              end_line(c);
              print_error_report(c, ErrorCode::overflow, FailurePosition{130});
            }),
            "Трансляция\n\nError 6  at pgm-ctr: 130 ");
}

} // namespace
