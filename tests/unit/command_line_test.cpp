// The shared reader over a program's table: the program's own options come
// back to it, however many there are; the shared ones and the problems are
// the reader's, and the first decision is kept.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// More options than a program has yet: none may be lost past the eighth.
enum : int {
  kAlpha = kFirstOwnOption,
  kBravo,
  kCharlie,
  kDelta,
  kEcho,
  kFoxtrot,
  kGolf,
  kIndia,
  kJuliet,
  kKilo,
};
constexpr auto kTable = option_table({
    {"alpha", kAlpha, "", "", ""},
    {"bravo", kBravo, "", "", ""},
    {"charlie", kCharlie, "", "", ""},
    {"delta", kDelta, "", "", ""},
    {"echo", kEcho, "", "", ""},
    {"foxtrot", kFoxtrot, "", "", ""},
    {"golf", kGolf, "", "", ""},
    {"india", kIndia, "", "", ""},
    {"juliet", kJuliet, "N", "", ""},
    {"kilo", kKilo, "", "", ""},
});

// Arguments of main, "prog" first, that getopt_long may reorder.
struct Arguments {
  explicit Arguments(std::vector<std::string> args) : text(std::move(args)) {
    text.insert(text.begin(), "prog");
    for (std::string &t : text)
      pointers.push_back(t.data());
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(text.size()); }
  std::vector<std::string> text;
  std::vector<char *> pointers;
};

struct Read {
  std::vector<int> codes;
  std::vector<std::string> values;
  std::optional<std::uint64_t> origin; // --juliet, read as an --origin
};

// Reads as a program does; the codes and values it was handed.
Read read(CommandLine &c, Arguments &args) {
  Read r;
  start_reading(c, "prog", kTable.getopt, args.argc(), args.pointers.data());
  while (int code = next_option(c)) {
    r.codes.push_back(code);
    r.values.emplace_back(c.value);
    if (code == kJuliet) r.origin = origin_value(c);
  }
  return r;
}

std::string problem_text(const CommandLine &c) {
  std::string text;
  for (std::string_view piece : c.problem)
    text += piece;
  return text;
}

TEST(CommandLine, EveryOwnOptionOfALongTableComesBackWithItsValue) {
  Arguments args({"--alpha", "in", "--bravo", "--charlie", "--delta", "--echo",
                  "--foxtrot", "--golf", "--india", "--juliet=5", "--kilo",
                  "--jul", "0x7", "out", "--ki"});
  CommandLine c;
  Read r = read(c, args);
  finish_reading(c);
  EXPECT_EQ(r.codes,
            (std::vector<int>{kAlpha, kBravo, kCharlie, kDelta, kEcho, kFoxtrot,
                              kGolf, kIndia, kJuliet, kKilo, kJuliet, kKilo}));
  EXPECT_EQ(r.values[8], "5");
  EXPECT_EQ(r.values[10], "0x7");
  EXPECT_EQ(r.values[11], "");
  EXPECT_EQ(c.request, Request::convert);
  EXPECT_EQ(c.input, "in");
  EXPECT_EQ(c.output, "out");
}

TEST(CommandLine, SharedOptionsAndProblemsStayWithTheReader) {
  struct Case {
    std::vector<std::string> args;
    Request request;
    bool quiet;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{"-q", "a", "b"}, Request::convert, true, ""},
      {{"a", "--kilo", "b", "--help"}, Request::help, false, ""},
      {{"-V", "--bogus"}, Request::version, false, ""},
      // The last entry of the table is found by its code, for the problem.
      {{"--kilo=1", "a", "b"},
       Request::usage,
       false,
       "option '--kilo' takes no value"},
      {{"a", "b", "--juliet"},
       Request::usage,
       false,
       "option '--juliet' needs a value"},
      // The letter of the first unknown option is the one shown, and -q
      // still counts after a problem.
      {{"-x", "-y", "-q", "a"}, Request::usage, true, "unknown option '-x'"},
      {{"-qx", "-h"}, Request::usage, true, "unknown option '-x'"},
      {{"--lima", "a", "b"}, Request::usage, false, "unknown option '--lima'"},
      {{"a"},
       Request::usage,
       false,
       "two file names are needed; try 'prog --help' or 'man prog'"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.args.front());
    Arguments args(k.args);
    CommandLine c;
    Read r = read(c, args);
    finish_reading(c);
    EXPECT_EQ(c.request, k.request);
    EXPECT_EQ(c.quiet, k.quiet);
    EXPECT_EQ(problem_text(c), k.problem);
  }
}

// An abbreviation of two names or more is told apart from an unknown
// option, its possibilities named in the table's order; the first problem
// still holds.
TEST(CommandLine, AnAmbiguousAbbreviationNamesItsPossibilities) {
  constexpr auto kPrefixes = option_table({
      {"addresses", kAlpha, "", "", ""},
      {"origin", kBravo, "N", "", ""},
      {"ascii", kCharlie, "", "", ""},
  });
  struct Case {
    std::vector<std::string> args;
    std::vector<int> codes;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{"--a", "x", "y"},
       {},
       "option '--a' is ambiguous; possibilities: '--addresses' '--ascii'"},
      {{"--a=1", "x", "y"},
       {},
       "option '--a=1' is ambiguous; possibilities: '--addresses' '--ascii'"},
      {{"--ad", "--as", "x", "y"}, {kAlpha, kCharlie}, ""},
      {{"--ascii", "--addresses", "x", "y"}, {kCharlie, kAlpha}, ""},
      {{"--ab", "x", "y"}, {}, "unknown option '--ab'"},
      {{"-x", "--a"}, {}, "unknown option '-x'"},
      {{"--a", "--zz"},
       {},
       "option '--a' is ambiguous; possibilities: '--addresses' '--ascii'"},
      {{"--=x", "x", "y"},
       {},
       "option '--=x' is ambiguous; possibilities: '--quiet' '--help' "
       "'--version' '--addresses' '--origin' '--ascii'"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.args.front());
    Arguments args(k.args);
    CommandLine c;
    std::vector<int> codes;
    start_reading(c, "prog", kPrefixes.getopt, args.argc(),
                  args.pointers.data());
    while (int code = next_option(c))
      codes.push_back(code);
    finish_reading(c);
    EXPECT_EQ(codes, k.codes);
    EXPECT_EQ(c.request, k.problem.empty() ? Request::convert : Request::usage);
    EXPECT_EQ(problem_text(c), k.problem);
  }
  // The longest table has room for every name.
  Arguments args({"--="});
  CommandLine c;
  read(c, args);
  std::string all;
  for (const char *name :
       {"quiet", "help", "version", "alpha", "bravo", "charlie", "delta",
        "echo", "foxtrot", "golf", "india", "juliet", "kilo"})
    all += std::string(" '--") + name + "'";
  EXPECT_EQ(problem_text(c), "option '--=' is ambiguous; possibilities:" + all);
}

// A table as full as one may be: an abbreviation of every name is told
// whole, each name once, and nothing is written past the problem's room
// (the sanitizer build runs this too).
TEST(CommandLine, AnAbbreviationOfEveryOptionOfAFullTableIsToldWhole) {
  constexpr auto kFull = option_table({
      {"a1", kFirstOwnOption, "", "", ""},
      {"a2", kFirstOwnOption + 1, "", "", ""},
      {"a3", kFirstOwnOption + 2, "", "", ""},
      {"a4", kFirstOwnOption + 3, "", "", ""},
      {"a5", kFirstOwnOption + 4, "", "", ""},
      {"a6", kFirstOwnOption + 5, "", "", ""},
      {"a7", kFirstOwnOption + 6, "", "", ""},
      {"a8", kFirstOwnOption + 7, "", "", ""},
      {"a9", kFirstOwnOption + 8, "", "", ""},
      {"a10", kFirstOwnOption + 9, "", "", ""},
      {"a11", kFirstOwnOption + 10, "", "", ""},
      {"a12", kFirstOwnOption + 11, "", "", ""},
      {"a13", kFirstOwnOption + 12, "N", "", ""},
  });
  static_assert(kFull.entries.size() == kMostOptions);
  Arguments args({"--=x", "in", "out"});
  CommandLine c;
  start_reading(c, "prog", kFull.getopt, args.argc(), args.pointers.data());
  while (next_option(c) != 0) {
  }
  finish_reading(c);
  std::string all;
  for (const option &o : kFull.getopt)
    if (o.name) all += std::string(" '--") + o.name + "'";
  EXPECT_EQ(c.request, Request::usage);
  EXPECT_EQ(problem_text(c),
            "option '--=x' is ambiguous; possibilities:" + all);
  EXPECT_EQ(c.program, "prog"); // the member after the problem
}

TEST(CommandLine, AProgramsRuleIsToldUnlessSomethingCameFirst) {
  const std::string invalid =
      "invalid origin '1x': hex digits that fit 64 bits, with 0x or without";
  struct Case {
    std::vector<std::string> args;
    Request request;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{"--juliet=0x1F", "a", "b"},
       Request::usage,
       "option '--origin' needs '--addresses'"},
      {{"--juliet=1x", "-x"}, Request::usage, invalid},
      {{"-x", "--juliet=1x"}, Request::usage, "unknown option '-x'"},
      {{"--juliet=1", "--help", "a", "b"}, Request::help, ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.args.front());
    Arguments args(k.args);
    CommandLine c;
    Read r = read(c, args);
    if (r.origin) refuse_without(c, "origin", "addresses");
    finish_reading(c);
    EXPECT_EQ(c.request, k.request);
    EXPECT_EQ(problem_text(c), k.problem);
  }
  Arguments args({"--juliet=0x1F", "a", "b"});
  CommandLine c;
  EXPECT_EQ(read(c, args).origin, 0x1F);
}

} // namespace
