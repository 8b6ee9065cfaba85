// Listing lines: token conversion (hex digits in either case, leading
// zeros, every kind of invalid token) and the bytes of whole lines.
#include "listing_line.h"
#include "listing_model.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(TokenValue, ValidAndInvalidTokens) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"00", 0},
      {"0F", 15},
      {"ff", 255},
      {"FF", 255},
      {"0ff", 255},
      {"00000041", 65},
      {"7", 7},
      {"a", 10},
      {std::string(100000, '0') + "41", 0x41},
      {"", kNotAHexDigit},
      {"100", kValueOverFF},
      {"0100", kValueOverFF},
      {"7FFF", kValueOverFF},
      {"8000", kValueOverFF},
      {"10000", kValueOverFF},
      {"FFFFFFFFFFFFFFFFFFFF", kValueOverFF},
      {"100G", kNotAHexDigit}, // a character that is no digit wins
      {"G1", kNotAHexDigit},
      {"1G", kNotAHexDigit},
      {";x", kNotAHexDigit},
      {"/1", kNotAHexDigit},
      {"\xd0\x90", kNotAHexDigit},
      {"4Z", kNotAHexDigit},
      {"g", kNotAHexDigit},
      {"@", kNotAHexDigit},
  };
  for (const auto &[token, value] : cases)
    EXPECT_EQ(token_value(token), value) << token.substr(0, 20);
}

TEST(TokenValue, FaultsAndTheTokenAsStandardErrorShowsIt) {
  EXPECT_STREQ(fault_reason(Fault::not_a_hex_digit), "not a hex digit");
  EXPECT_STREQ(fault_reason(Fault::value_over_ff), "value over FF");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"4Z", "4Z"},
      {"\xd0\x90", "\\xD0\\x90"},
      {"a\x7f\\", "a\\x7F\\x5C"},
      {"!~", "!~"},      // the ends of printable ASCII
      {"\x01", "\\x01"}, // no token holds one, but the rule is the same
      {"\x1f ", "\\x1F "},
      {std::string(40, 'g'), std::string(40, 'g')},
      {std::string(41, 'g'), std::string(40, 'g') + "..."},
      {std::string(39, 'g') + "\xff\xff", std::string(39, 'g') + "\\xFF..."},
      {std::string(41, '\xff'),
       [] { // the longest a token is shown
         std::string shown;
         for (int i = 0; i < 40; ++i)
           shown += "\\xFF";
         return shown + "...";
       }()},
  };
  for (const auto &[token, shown] : cases) {
    TokenRoom room;
    EXPECT_EQ(shown_token(token, room), shown) << token;
  }
}

// Tokens of one and two characters take a shorter way than longer ones.
TEST(TokenValue, OneAndTwoCharacterTokensAtTheEdges) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"0", 0},
      {"9", 9},
      {"A", 10},
      {"f", 15},
      {"F", 15},
      {"00", 0},
      {"09", 9},
      {"10", 16},
      {"9A", 0x9A},
      {"aF", 0xAF},
      {"FF", 255},
      {"g", kNotAHexDigit},
      {"G", kNotAHexDigit},
      {"/", kNotAHexDigit}, // the bytes just below and above the digits
      {":", kNotAHexDigit},
      {"@", kNotAHexDigit},
      {"`", kNotAHexDigit},
      {"\xff", kNotAHexDigit},
      {"1g", kNotAHexDigit},
      {"g1", kNotAHexDigit},
      {"gg", kNotAHexDigit},
      {"F:", kNotAHexDigit},
      {std::string("0\0", 2), kNotAHexDigit},
      {"0FF", 255},
      {"FFF", kValueOverFF},
      {"100", kValueOverFF},
      {"00F", 15},
  };
  for (const auto &[token, value] : cases)
    EXPECT_EQ(token_value(token), value) << token;
}

// Every token of one or two bytes gives what the longer way gives for it
// with two leading zeros, which do not change a value or make one invalid.
TEST(TokenValue, ShortTokensAgreeWithTheLongWay) {
  std::vector<std::string> tokens;
  for (int a = 0; a < 256; ++a) {
    tokens.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b)
      tokens.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  int bytes = 0;
  for (const std::string &token : tokens) {
    int value = token_value(token);
    ASSERT_EQ(value, token_value("00" + token))
        << testing::PrintToString(token);
    ASSERT_NE(value, kValueOverFF);
    bytes += value >= 0;
  }
  EXPECT_EQ(bytes, 22 + 22 * 22); // the hex digits in either case
}

// A data line of n tokens in dump form, and the bytes it gives.
struct DataLine {
  std::string text, bytes;
};
DataLine data_line(std::size_t n) {
  DataLine line;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned value = (i * 37 + 11) % 256;
    char token[4];
    std::snprintf(token, sizeof token, "%02X ", value);
    line.text += token;
    line.bytes += static_cast<char>(value);
  }
  return line;
}

// n tokens of one digit with one blank between: the most a line of its
// length can hold.
DataLine dense_line(std::size_t n) {
  DataLine line;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned value = (i * 7 + 3) % 16;
    if (i > 0) line.text += ' ';
    line.text += "0123456789abcdef"[value];
    line.bytes += static_cast<char>(value);
  }
  return line;
}

struct LineCase {
  std::string name, line;
  Fault fault;
  std::string bytes;      // appended after what was there
  std::string token;      // the invalid token, for an invalid line
  std::size_t column = 0; // and the column of its first byte
};

constexpr Fault kValid = Fault::none, kNoDigit = Fault::not_a_hex_digit,
                kOverFF = Fault::value_over_ff;

std::vector<LineCase> line_cases() {
  std::vector<LineCase> cases = {
      {"empty line", "", kValid, "", ""},
      {"separators only", " \t\x01\"!", kValid, "", ""},
      {"comment", "; 41 42", kValid, "", ""},
      {"comment after separators", " \t#41", kValid, "", ""},
      {"comment mark inside a token", "41 ;", kNoDigit, "A", ";", 4},
      {"label", "/0100: 41 42", kValid, "AB", ""},
      {"label alone", "/x", kValid, "", ""},
      {"a second label is invalid", "/1 41 /2", kNoDigit, "A", "/2", 7},
      {"free spacing", "\t41  42\t\t43  ", kValid, "ABC", ""},
      {"one digit, no line end", "7", kValid, "\x07", ""},
      {"leading zeros", "0041 00000042", kValid, "AB", ""},
      {"invalid digit", "41 4G 42", kNoDigit, "A", "4G", 4},
      {"value over FF", "41 100 42", kOverFF, "A", "100", 4},
      {"a tab counts one column", "\t\t41\tG", kNoDigit, "A", "G", 6},
      {"the first token", "G1 41", kNoDigit, "", "G1", 1},
      {"byte over 127 in a token", "41 \xd0\x90", kNoDigit, "A", "\xd0\x90", 4},
  };
  // Lines short and long, tokens sparse and dense, around the sizes in
  // which the bytes are gathered and far past them.
  for (std::size_t n : {16u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u}) {
    for (const DataLine &line : {data_line(n), dense_line(n)}) {
      std::string name = std::to_string(n) + " tokens in " +
                         std::to_string(line.text.size()) + " characters";
      cases.push_back({name, line.text, kValid, line.bytes, ""});
      cases.push_back({name + ", then an invalid one", line.text + " zz 41",
                       kNoDigit, line.bytes, "zz", line.text.size() + 2});
    }
  }
  return cases;
}

// Pending bytes that hold the given ones, with no room to spare, so that
// every line has to make room for its bytes. None are held as at the start,
// with no buffer yet (a buffer of no bytes would be the same, but g++ 12
// then warns of a copy into it that cannot happen).
PendingBytes pending_holding(std::string_view bytes) {
  PendingBytes p;
  if (bytes.empty()) return p;
  grow_pending(p, bytes.size());
  bytes.copy(room_for(p, bytes.size()), bytes.size());
  p.size = bytes.size();
  return p;
}

// Lines come as views into the chunk, each followed by its line end and the
// next line: a conversion that read past the end of its line would take the
// digits of the next one. Both line ends, and a next line of one-digit and of
// two-digit tokens.
const char *const kNextLines[] = {"\n1 2 3 4 5 6 7 8", "\r\n11 22 33 44 55"};

LineFault take_line_before(std::string_view line, const char *next,
                           PendingBytes &pending) {
  std::string chunk = std::string(line) + next;
  return take_line_bytes(std::string_view(chunk).substr(0, line.size()),
                         pending);
}

TEST(TakeLineBytes, AppendsTheBytesOfEveryToken) {
  for (const LineCase &c : line_cases())
    for (const char *next : kNextLines) {
      SCOPED_TRACE(c.name + ", then " + testing::PrintToString(next));
      PendingBytes pending = pending_holding("pending");
      LineFault fault = take_line_before(c.line, next, pending);
      EXPECT_EQ(fault.kind, c.fault);
      // A line with an invalid token appends nothing: it is never written.
      std::string appended = fault ? "" : c.bytes;
      EXPECT_TRUE(pending_view(pending) == "pending" + appended);
      EXPECT_EQ(fault.column, c.column);
      if (fault) {
        EXPECT_EQ(fault_token(fault, c.line), c.token);
      }
    }
}

// Every line of up to five bytes drawn from the edges of each class (hex
// digits, the separators around them, token characters that are no digit)
// gives what the independent model of the listing rules gives for it: a
// line of plain tokens takes one way, every other line the scanner.
TEST(TakeLineBytes, EveryShortLineAsTheModelHasIt) {
  const std::string alphabet = std::string("0aF9 \t!\"\0G;/#\xff", 15);
  std::vector<std::size_t> digits;
  std::size_t lines = 0;
  for (std::size_t length = 0; length <= 5; ++length) {
    digits.assign(length, 0);
    for (;;) {
      std::string line;
      for (std::size_t d : digits)
        line += alphabet[d];
      ListingOutcome model = model_listing(line + "\n");
      for (const char *next : kNextLines) {
        PendingBytes pending = pending_holding("");
        LineFault fault = take_line_before(line, next, pending);
        ASSERT_EQ(fault.kind != Fault::none, model.status == 1)
            << testing::PrintToString(line);
        if (!fault) {
          ASSERT_EQ(pending_view(pending), model.written)
              << testing::PrintToString(line);
        }
      }
      ++lines;
      std::size_t i = 0; // the next line, as digits of the alphabet's base
      while (i < length && ++digits[i] == alphabet.size())
        digits[i++] = 0;
      if (i == length) break;
    }
  }
  EXPECT_EQ(lines, 813616u); // 1 + 15 + 15^2 + ... + 15^5
}

} // namespace
