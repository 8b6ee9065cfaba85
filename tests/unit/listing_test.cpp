// Listing lines: the rule for a token (hex digits in either case, leading
// zeros, every kind of invalid token) and for whole lines, and every fast
// way held to the rule.
#include "fast_ways.h"
#include "listing_line.h"
#include "listing_model.h"
#include "take_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <vector>

namespace {

constexpr Fault kValid = Fault::none, kNoDigit = Fault::not_a_hex_digit,
                kOverFF = Fault::value_over_ff;

struct TokenCase {
  std::string token;
  Fault fault;
  int byte = 0; // for a valid token
};

void expect_token_bytes(const std::vector<TokenCase> &cases) {
  for (const TokenCase &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.token.substr(0, 20)));
    TokenByte t = token_byte(c.token);
    EXPECT_EQ(t.fault, c.fault);
    if (c.fault == kValid) {
      EXPECT_EQ(t.byte, c.byte);
    }
  }
}

TEST(TokenByte, ValidAndInvalidTokens) {
  expect_token_bytes({
      {"00", kValid, 0},
      {"0F", kValid, 15},
      {"ff", kValid, 255},
      {"FF", kValid, 255},
      {"0ff", kValid, 255},
      {"00000041", kValid, 65},
      {"7", kValid, 7},
      {"a", kValid, 10},
      {std::string(100000, '0') + "41", kValid, 0x41},
      {"100", kOverFF},
      {"0100", kOverFF},
      {"7FFF", kOverFF},
      {"8000", kOverFF},
      {"10000", kOverFF},
      {"FFFFFFFFFFFFFFFFFFFF", kOverFF},
      {"100G", kNoDigit}, // a character that is no digit wins
      {"G1", kNoDigit},
      {"1G", kNoDigit},
      {";x", kNoDigit},
      {"/1", kNoDigit},
      {"\xd0\x90", kNoDigit},
      {"4Z", kNoDigit},
      {"g", kNoDigit},
      {"@", kNoDigit},
  });
}

TEST(TokenByte, FaultsAndTheTokenAsStandardErrorShowsIt) {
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
    TokenBuffer room;
    EXPECT_EQ(shown_token(token, room), shown) << token;
  }
}

// Tokens of one and two characters at the edges of the digits, and the
// shortest ones with leading zeros or over FF.
TEST(TokenByte, OneAndTwoCharacterTokensAtTheEdges) {
  expect_token_bytes({
      {"0", kValid, 0},
      {"9", kValid, 9},
      {"A", kValid, 10},
      {"f", kValid, 15},
      {"F", kValid, 15},
      {"00", kValid, 0},
      {"09", kValid, 9},
      {"10", kValid, 16},
      {"9A", kValid, 0x9A},
      {"aF", kValid, 0xAF},
      {"FF", kValid, 255},
      {"g", kNoDigit},
      {"G", kNoDigit},
      {"/", kNoDigit}, // the bytes just below and above the digits
      {":", kNoDigit},
      {"@", kNoDigit},
      {"`", kNoDigit},
      {"\xff", kNoDigit},
      {"1g", kNoDigit},
      {"g1", kNoDigit},
      {"gg", kNoDigit},
      {"F:", kNoDigit},
      {std::string("0\0", 2), kNoDigit},
      {"0FF", kValid, 255},
      {"FFF", kOverFF},
      {"100", kOverFF},
      {"00F", kValid, 15},
  });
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

std::vector<LineCase> line_cases() {
  std::vector<LineCase> cases = {
      {"empty line", "", kValid, "", ""},
      {"separators only", " \t\x01\"!", kValid, "", ""},
      {"comment", "; 41 42", kValid, "", ""},
      {"comment after separators", " \t#41", kValid, "", ""},
      {"a comment after a byte", "41 ;", kValid, "A", ""},
      {"a comment holds anything", "41\t; G 100 /x #", kValid, "A", ""},
      {"blanks before a comment", "41 42       ; |AB|", kValid, "AB", ""},
      {"a comment after leading zeros", "0041 ;x", kValid, "A", ""},
      {"a comment after a label", "/0100: 41 ; x", kValid, "A", ""},
      {"a comment after a label alone", "/0100: ;x", kValid, "", ""},
      {"a comment mark inside a token", "41;x", kNoDigit, "", "41;x", 1},
      {"a hash after a token", "41 #x", kNoDigit, "A", "#x", 4},
      {"a bad token before a comment", "41 4G ; x", kNoDigit, "A", "4G", 4},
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
      // Tokens as wide as the first, where the zeros of one are not all
      // zeros.
      {"padded tokens", "000000AB 0000001F 00000000", kValid,
       std::string("\xAB\x1F\x00", 3), ""},
      {"a padded token over FF", "0041 1141 0042", kOverFF, "", "1141", 6},
      {"the first padded token over FF", "1041 0041", kOverFF, "", "1041", 1},
      {"a padded token over FF at the end", "0041 0042 0141", kOverFF, "",
       "0141", 11},
      {"a padded token with a letter", "0041 0G41", kNoDigit, "", "0G41", 6},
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
      cases.push_back({name + ", then a comment", line.text + " ; |x| zz",
                       kValid, line.bytes, ""});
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

// A line read alone, as packhex takes it: through the fast ways, then the
// rule.
LineFault take_alone(std::string_view line, PendingBytes &pending) {
  return take_lines({line, true}, pending, 1, {}).fault;
}

// The two ways to a line's bytes: packhex's and the rule's alone.
using LineWay = LineFault (*)(std::string_view, PendingBytes &);
const std::pair<const char *, LineWay> kLineWays[] = {
    {"take_lines", take_alone},
    {"line_bytes_by_rule", line_bytes_by_rule},
};

std::string chunk_of(std::string_view line, const char *next) {
  return std::string(line) + next;
}

LineFault take_line_before(LineWay way, std::string_view line, const char *next,
                           PendingBytes &pending) {
  std::string chunk = chunk_of(line, next);
  return way(std::string_view(chunk).substr(0, line.size()), pending);
}

TEST(TakeLineBytes, AppendsTheBytesOfEveryToken) {
  for (const auto &[way_name, way] : kLineWays)
    for (const LineCase &c : line_cases())
      for (const char *next : kNextLines) {
        SCOPED_TRACE(std::string(way_name) + ": " + c.name + ", then " +
                     testing::PrintToString(next));
        PendingBytes pending = pending_holding("pending");
        LineFault fault = take_line_before(way, c.line, next, pending);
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

// Calls check with every line of up to five bytes drawn from the edges of
// each class (hex digits, the separators around them, token characters that
// are no digit), until a check fails; gives the number of lines.
template <typename Check> std::size_t for_every_short_line(Check check) {
  const std::string alphabet = std::string("0aF9 \t!\"\0G;/#\xff", 15);
  std::vector<std::size_t> digits;
  std::size_t lines = 0;
  for (std::size_t length = 0; length <= 5; ++length) {
    digits.assign(length, 0);
    for (;;) {
      std::string line;
      for (std::size_t d : digits)
        line += alphabet[d];
      check(line);
      if (testing::Test::HasFatalFailure()) return lines;
      ++lines;
      std::size_t i = 0; // the next line, as digits of the alphabet's base
      while (i < length && ++digits[i] == alphabet.size())
        digits[i++] = 0;
      if (i == length) break;
    }
  }
  return lines;
}

// Every short line gives what the independent model of the listing rules
// gives for it, taken by packhex and by the rule alone.
TEST(TakeLineBytes, EveryShortLineAsTheModelHasIt) {
  std::size_t lines = for_every_short_line([](const std::string &line) {
    ListingOutcome model = model_listing(line + "\n", a_line_alone());
    for (const auto &[way_name, way] : kLineWays)
      for (const char *next : kNextLines) {
        PendingBytes pending = pending_holding("");
        LineFault fault = take_line_before(way, line, next, pending);
        ASSERT_EQ(fault.kind != Fault::none, model.status == 1)
            << way_name << ": " << testing::PrintToString(line);
        if (!fault) {
          ASSERT_EQ(pending_view(pending), model.written)
              << way_name << ": " << testing::PrintToString(line);
        }
      }
  });
  EXPECT_EQ(lines, 813616u); // 1 + 15 + 15^2 + ... + 15^5
}

// A comment line: its first token begins with ";" or "#". A comment after
// valid tokens is the fast ways' to take.
bool is_comment_line(std::string_view line) {
  for (char c : line)
    if (static_cast<unsigned char>(c) > 34) return c == ';' || c == '#';
  return false;
}

// What a way gives for a line, alone or as the first line of a chunk.
struct WayResult {
  bool taken = false;
  std::string bytes;
};

WayResult try_way(const FastWay &way, const Lines &lines,
                  std::size_t line_length, std::size_t line_end) {
  // A way is given no line whose first byte it does not begin with, nor
  // an empty text.
  if (lines.text.empty() ||
      !may_begin(way, static_cast<unsigned char>(lines.text[0])))
    return {};
  std::string out(way_room(lines.text.size()), '\0');
  Taken t = way.take(lines, line_length, out.data(), 1 << 20);
  if (t.lines == 0) return {};
  EXPECT_EQ(t.lines, 1u);
  EXPECT_EQ(t.characters, line_length + line_end);
  return {true, out.substr(0, t.bytes)};
}

// The lists of fast ways the processor may be given: without those of
// AVX2, and with them where it has AVX2.
std::vector<std::span<const FastWay>> way_lists() {
  std::vector<std::span<const FastWay>> lists = {fast_ways_before_avx2()};
  if (!fast_ways_avx2().empty()) lists.push_back(fast_ways_avx2());
  return lists;
}

// Each fast way of each list takes the line with the rule's bytes, or
// declines it, or is not given it for its first byte; and together they
// leave only the lines that the rule needs: a comment line, a line with an
// invalid token, and an empty line read alone.
void expect_fast_ways_as_the_rule(const std::string &line) {
  PendingBytes by_rule;
  LineFault fault = line_bytes_by_rule(line, by_rule);
  for (std::span<const FastWay> ways : way_lists())
    for (bool alone : {true, false})
      for (const char *next : kNextLines) {
        std::string chunk = chunk_of(line, next);
        // In a chunk, the line and its line end are the whole lines; the
        // next line's digits lie after them, for a way that reads too far.
        const std::size_t line_end = alone ? 0 : next[1] == '\n' ? 2 : 1;
        const Lines lines{
            std::string_view(chunk).substr(0, line.size() + line_end), alone};
        bool any = false;
        for (const FastWay &way : ways) {
          WayResult r = try_way(way, lines, line.size(), line_end);
          ASSERT_FALSE(testing::Test::HasFailure())
              << testing::PrintToString(line);
          if (!r.taken) continue;
          any = true;
          ASSERT_FALSE(fault)
              << "taken, but invalid: " << testing::PrintToString(line);
          ASSERT_EQ(r.bytes, pending_view(by_rule))
              << testing::PrintToString(line);
        }
        ASSERT_TRUE(any || fault || is_comment_line(line) ||
                    (alone && line.empty()))
            << "a valid line left to the rule: " << testing::PrintToString(line)
            << (alone ? " alone" : " in a chunk");
      }
}

void skip_without_fast_ways() {
  if (fast_ways().empty())
    GTEST_SKIP() << "built without the fast ways (HEXPAIR_FAST_PATHS off)";
}

TEST(FastWays, EveryShortLine) {
  skip_without_fast_ways();
  EXPECT_EQ(for_every_short_line(expect_fast_ways_as_the_rule), 813616u);
}

// Every token of one or two bytes, alone on its line and in the places
// where each fast way meets it: after leading zeros, a separator, a token
// of a dump line, a doubled separator or a label, and before a token.
TEST(FastWays, EveryTokenOfOneOrTwoBytes) {
  skip_without_fast_ways();
  std::vector<std::string> tokens;
  for (int a = 0; a < 256; ++a) {
    tokens.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b)
      tokens.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  int bytes = 0;
  for (const std::string &token : tokens) {
    TokenByte t = token_byte(token);
    // Leading zeros change no value and make no token invalid.
    TokenByte with_zeros = token_byte("00" + token);
    ASSERT_TRUE(t.fault == with_zeros.fault && t.byte == with_zeros.byte)
        << testing::PrintToString(token);
    ASSERT_NE(t.fault, kOverFF);
    bytes += t.fault == kValid;
    // Line ends cannot stand in a line.
    if (token.find_first_of("\r\n\x1a") != std::string::npos) continue;
    for (const char *before : {"", "00", " ", "41 ", "41  ", "/1 ", "0041 "})
      ASSERT_NO_FATAL_FAILURE(expect_fast_ways_as_the_rule(before + token));
    ASSERT_NO_FATAL_FAILURE(expect_fast_ways_as_the_rule(token + " 41"));
  }
  EXPECT_EQ(bytes, 22 + 22 * 22); // the hex digits in either case
}

} // namespace
