// A program's options, each written once: its name, its value, its help
// line. The table of getopt_long and the lines of --help are made from it.
#pragma once

#include "console.h"
#include "language.h"

#include <array>
#include <cstddef>
#include <getopt.h>
#include <iterator>
#include <string_view>

// One option: the long name, the code the reader hands to the program (for
// an option with a short form, its letter), the name of its value in --help
// ("HEX" for --origin=HEX; empty where it takes none) and the words of its
// help line, in Russian and in English.
struct OptionEntry {
  const char *name;
  int code;
  std::string_view value;
  std::string_view help_ru;
  std::string_view help_en;
};

// The options every program takes: -q comes before the program's own in
// --help, -h and -V after them; getopt_long's table has all three first.
inline constexpr OptionEntry kSharedFirst[] = {
    {"quiet", 'q', "", "ничего не выводить на экран",
     "print nothing on the screen"},
};
inline constexpr OptionEntry kSharedLast[] = {
    {"help", 'h', "", "этот текст", "display this help and exit"},
    {"version", 'V', "", "версия программы",
     "output version information and exit"},
};
constexpr std::size_t kSharedCount =
    std::size(kSharedFirst) + std::size(kSharedLast);
// The getopt_long codes of a program's own options start here, clear of
// every letter and of the reader's answers.
constexpr int kFirstOwnOption = 256;
// The most options a table holds, the shared ones included: the usage line
// of an ambiguous abbreviation has room to name them all.
constexpr std::size_t kMostOptions = 16;

// A program's table, made by option_table: the entries in the order of
// --help, and the same options for getopt_long, ended by its zero entry.
// The order of getopt's table is the order in which the usage line of an
// ambiguous abbreviation names them.
template <std::size_t N> struct OptionTable {
  std::array<OptionEntry, N> entries;
  std::array<option, N + 1> getopt;
};

template <std::size_t N>
constexpr OptionTable<kSharedCount + N>
option_table(const OptionEntry (&own)[N]) {
  static_assert(kSharedCount + N <= kMostOptions);
  OptionTable<kSharedCount + N> table{};
  std::size_t n = 0;
  for (const OptionEntry &o : kSharedFirst)
    table.entries[n++] = o;
  for (const OptionEntry &o : own)
    table.entries[n++] = o;
  for (const OptionEntry &o : kSharedLast)
    table.entries[n++] = o;
  n = 0;
  auto add = [&](const OptionEntry &o) {
    table.getopt[n++] = {o.name,
                         o.value.empty() ? no_argument : required_argument,
                         nullptr, o.code};
  };
  for (const OptionEntry &o : kSharedFirst)
    add(o);
  for (const OptionEntry &o : kSharedLast)
    add(o);
  for (const OptionEntry &o : own)
    add(o);
  return table;
}

// Room for a help line of a screen's width in characters of any size; a
// longer one is cut, as no screen shows it whole.
using HelpLine = std::array<char, 4 * kLineWidth>;
// The option's line in --help: its letter ("  -q, ", six blanks where it has
// none), "--name", "=VALUE", blanks up to the column of the words (one at
// least) and the words in the language.
std::string_view help_line(const OptionEntry &o, Language language,
                           HelpLine &room);
