// The fast way through dump-shaped lines: every way takes exactly the
// lines of two-digit tokens with one separator after each but perhaps the
// last, never across a line end, gives for each what the rule and the
// listing model give, and reads and writes nothing outside the line and its
// room.
#include "cpu_check.h"
#include "dump_shaped_line.h"
#include "guarded_page.h"
#include "listing_line.h"
#include "listing_model.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ShapedWay = long (*)(std::string_view, char *);
struct Way {
  const char *name;
  ShapedWay take;
};

std::vector<Way> ways() {
  std::vector<Way> all = {{"the one the program takes", dump_shaped_bytes},
                          {"table", dump_shaped_bytes_by_table}};
#ifdef __SSE2__
  if (has_ssse3()) all.push_back({"SSSE3", dump_shaped_bytes_ssse3});
#endif
  return all;
}

// The rule, written apart from the code under test.
bool is_dump_shaped(std::string_view line) {
  if (line.size() % 3 == 1) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    bool line_end = c == '\r' || c == '\n' || c == 0x1A;
    if (i % 3 == 2 ? c > 34 || line_end : !std::isxdigit(c)) return false;
  }
  return true;
}

struct Checker {
  GuardedPage lines, rooms;
  std::vector<Way> all = ways();
  std::size_t taken = 0; // lines taken, so that a test sees it takes some

  // Every way, on the line placed against either guard, writing into a
  // room against the guard: taken exactly when the rule says, and then
  // the bytes of the rule, and of the model when `model` is set.
  void check(std::string_view text, bool model = true) {
    const bool shaped = is_dump_shaped(text);
    std::string bytes;
    if (shaped) {
      PendingBytes pending;
      ASSERT_FALSE(line_bytes_by_rule(text, pending)) << quoted(text);
      bytes = pending_view(pending);
      if (model) {
        ASSERT_EQ(
            model_listing(std::string(text) + "\n", a_line_alone()).written,
            bytes)
            << quoted(text);
      }
      ++taken;
    }
    const std::size_t room = dump_shaped_room(text.size());
    for (const Way &way : all)
      for (char *line : {lines.at_start(), lines.at_end(text.size())}) {
        text.copy(line, text.size());
        char *out = rooms.at_end(room);
        long got = way.take({line, text.size()}, out);
        ASSERT_EQ(got != kNotTaken, shaped) << way.name << ", " << quoted(text);
        if (shaped) {
          ASSERT_EQ(std::string_view(out, static_cast<std::size_t>(got)), bytes)
              << way.name << ", " << quoted(text);
        }
      }
  }

  static std::string quoted(std::string_view text) {
    return testing::PrintToString(std::string(text));
  }
};

// A dump-shaped line of n tokens: values and case varied, the separators
// every byte from 00h to 22h but the line ends in turn; a separator after
// the last or not.
std::string shaped_line(std::size_t n, bool last_separator,
                        std::size_t seed = 0) {
  std::string separators;
  for (char c = 0; c <= 34; ++c)
    if (c != '\r' && c != '\n' && c != 0x1A) separators += c;
  std::string line;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned value = static_cast<unsigned>((i * 37 + seed * 11 + 5) % 256);
    char token[3];
    std::snprintf(token, sizeof token, (i + seed) % 3 == 0 ? "%02x" : "%02X",
                  value);
    line += token;
    if (i + 1 < n || last_separator)
      line += separators[(i + seed) % separators.size()];
  }
  return line;
}

// Lines of every length up to 70 tokens, past the 48 characters of a group
// and more than four groups: each is taken.
TEST(DumpShapedLine, LinesOfEveryLengthAreTaken) {
  Checker checker;
  for (std::size_t n = 0; n <= 70; ++n)
    for (bool last_separator : {true, false})
      for (std::size_t seed = 0; seed < 3; ++seed) {
        std::string line = shaped_line(n, last_separator, seed);
        ASSERT_TRUE(is_dump_shaped(line)) << Checker::quoted(line);
        checker.check(line);
      }
  EXPECT_EQ(checker.taken, 71u * 2 * 3);
}

// Every byte value at every place of dump lines of lengths around each
// piece and group border: a line is taken exactly while it keeps the shape.
TEST(DumpShapedLine, EveryByteAtEveryPlace) {
  Checker checker;
  std::size_t lines = 0;
  for (std::size_t n : {1u, 2u, 5u, 6u, 10u, 11u, 16u, 17u, 21u, 32u, 33u, 48u})
    for (bool last_separator : {true, false}) {
      const std::string base = shaped_line(n, last_separator);
      for (std::size_t at = 0; at < base.size(); ++at)
        for (int b = 0; b < 256; ++b) {
          std::string line = base;
          line[at] = static_cast<char>(b);
          checker.check(line, false);
          ++lines;
        }
    }
  EXPECT_GT(checker.taken, 0u);
  EXPECT_LT(checker.taken, lines / 3); // most changes break the shape
}

// Every line of up to four characters drawn from the edges of each class:
// hex digits, the bytes just beside them, separators, the comment and
// label marks.
TEST(DumpShapedLine, EveryShortLine) {
  const std::string alphabet = std::string("09afAFgG/:@`;#\0 \"!\t\xff", 20);
  Checker checker;
  std::vector<std::size_t> digits;
  for (std::size_t length = 0; length <= 4; ++length) {
    digits.assign(length, 0);
    for (;;) {
      std::string line;
      for (std::size_t d : digits)
        line += alphabet[d];
      checker.check(line);
      std::size_t i = 0; // the next line, as digits of the alphabet's base
      while (i < length && ++digits[i] == alphabet.size())
        digits[i++] = 0;
      if (i == length) break;
    }
  }
  // One line of none, 6 * 6 of one two-digit token, 6 * 6 * 5 with a
  // separator after it (five of the twenty).
  EXPECT_EQ(checker.taken, 1u + 36 + 36 * 5);
}

// The lines that go to the scanner, as the listing rules have them, and
// those like them that are taken.
TEST(DumpShapedLine, WhatItLeavesToTheScanner) {
  const std::string dump = shaped_line(16, true);
  const std::vector<std::pair<std::string, std::string>> left = {
      {"a comment line", "; 41 42 43 "},
      {"a comment mark as a later token", "41 42 ; 43 44"},
      {"a comment mark right after a token", "41 42; 43"},
      {"a comment mark in a dump line",
       dump.substr(0, 30) + ";" + dump.substr(31)},
      {"a label", "/0100: 41 42"},
      {"a one-digit token", "41 7 42 "},
      {"a token with a leading zero", "041 42 "},
      {"a value over FF", "41 100 42"},
      {"two separators", "41  42"},
      {"a leading separator", " 41 42"},
      {"two separators at the end", "41 42  "},
      {"separators only", "   "},
      {"a byte over 127", "41 \xd0\x90"},
      {"an invalid digit", "41 4G 42"},
      // Spans that the caller only guesses to be a line.
      {"a span across a CR", "41 42\r43 44"},
      {"a span across an LF", "41 42\n43 44 "},
      {"a span across a CR LF", dump + "\r\n" + dump.substr(0, 46)},
      {"a span across the end mark", "41\x1a" + dump.substr(0, 45)},
  };
  GuardedPage room;
  for (const auto &[name, line] : left)
    for (const Way &way : ways())
      EXPECT_EQ(way.take(line, room.at_end(dump_shaped_room(line.size()))),
                kNotTaken)
          << way.name << ": " << name;
  const std::vector<std::pair<std::string, std::string>> taken = {
      {"upper case", "4A 4B 4C "},
      {"lower case", "4a 4b 4c "},
      {"no separator after the last", "4a 4B 4c"},
      {"a tab, a quote and a 01h between", "4A\t4B\"4C\x01"},
      {"one token alone", "FF"},
  };
  for (const auto &[name, line] : taken)
    for (const Way &way : ways()) {
      char *out = room.at_end(dump_shaped_room(line.size()));
      ASSERT_EQ(way.take(line, out), 3 - (line.size() == 2) * 2)
          << way.name << ": " << name;
      EXPECT_EQ(std::string(out, line.size() == 2 ? 1 : 3),
                line.size() == 2 ? "\xff" : "JKL")
          << way.name << ": " << name;
    }
}

} // namespace
