// The command line, read as GNU tools read theirs (getopt_long): options
// wherever they stand until "--", then exactly two file names. The reader
// takes the options every program has and hands the program its own.
#pragma once

#include "option_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <getopt.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct FileNames {
  std::string input, output;
  std::string other_input; // CommandLine::other_input, where there is one
};

// The pieces of the longest usage problem, an abbreviation of every option
// of a full table: "option '", the argument, "' is ambiguous;
// possibilities:", then " '--", the name and "'" for each option.
constexpr std::size_t kAmbiguityHead = 3;
constexpr std::size_t kPiecesPerName = 3;
constexpr std::size_t kMostProblemPieces =
    kAmbiguityHead + kPiecesPerName * kMostOptions;

enum class Request { convert, help, version, usage };

// A command line being read, and then what it asks for. Reading takes no
// memory, so that even the start-up memory message knows -q. It is not
// copied: the problem may show a letter kept in it.
struct CommandLine {
  Request request = Request::convert;
  bool quiet = false; // -q: nothing on the screen
  // For Request::convert: the two names, in the arguments of main.
  std::string_view input, output;
  // A file the program reads besides the input, named by an option of its
  // own (dumphex --diff=OLD), in the arguments of main; or none.
  std::string_view other_input;
  // For Request::usage: what is wrong, for the line on standard error, in
  // pieces: words, an argument as given (it may hold any byte), words; for
  // an ambiguous abbreviation three more for each option it may stand for.
  std::array<std::string_view, kMostProblemPieces> problem;

  // The reading: the program's name and table, the arguments of main
  // (all of them outlive the reading), the value of the option last handed
  // to the program, and the letter of an unknown option.
  std::string_view program;
  std::span<const option> table;
  int argc = 0;
  char **argv = nullptr;
  std::string_view value;
  char letter = 0;

  CommandLine() = default;
  CommandLine(const CommandLine &) = delete;
  CommandLine &operator=(const CommandLine &) = delete;
};

// Starts reading the arguments; `table` is the getopt table of the
// program's OptionTable.
void start_reading(CommandLine &c, std::string_view program,
                   std::span<const option> table, int argc, char **argv);

// The code of the next of the program's own options, its value (if it
// takes one) in c.value; 0 after the last. The shared options, and those
// refused, are taken here and not handed on: an unknown option, and an
// abbreviation of more than one ("option '--a' is ambiguous;
// possibilities: '--addresses' '--ascii'").
int next_option(CommandLine &c);

// After the program's own rules: the two names.
void finish_reading(CommandLine &c);

// A usage problem. The first one is told: help, version or a problem
// that came before keeps its place.
void refuse(CommandLine &c, std::string_view words, std::string_view argument,
            std::string_view after);
// "option '--origin' needs '--addresses'".
void refuse_without(CommandLine &c, std::string_view option_name,
                    std::string_view needed);
// "options '--anchored' and '--addresses' are mutually exclusive".
void refuse_together(CommandLine &c, std::string_view option_name,
                     std::string_view other);

// The hex value of an --origin: hex digits, "0x" before them or not, that
// fit 64 bits; none for any other text.
std::optional<std::uint64_t> hex_value(std::string_view text);
// The value of the --origin just read, or a problem when hex_value has
// none.
std::optional<std::uint64_t> origin_value(CommandLine &c);
