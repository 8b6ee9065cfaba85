// The command line, read as GNU tools read theirs (getopt_long): options
// wherever they stand until "--", then exactly two file names.
#pragma once

#include <array>
#include <cstdint>
#include <getopt.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct FileNames {
  std::string input, output;
};

// What the options ask for. Each program takes -q, -h and -V, and the
// options of its own that its Program lists.
struct Settings {
  bool quiet = false;                  // -q: nothing on the screen
  bool exact = false;                  // dumphex --exact
  bool addresses = false;              // dumphex --addresses
  bool check_addresses = false;        // packhex --check-addresses
  std::optional<std::uint64_t> origin; // --origin=HEX
};

// The getopt_long codes of the options that are not a letter of their own.
enum OptionCode : int {
  kOptionExact = 256,
  kOptionAddresses,
  kOptionCheckAddresses,
  kOptionOrigin,
};

enum class Request { convert, help, version, usage };

struct CommandLine {
  Request request = Request::usage;
  Settings settings;
  // For Request::convert: the two names, in the arguments of main. Reading
  // the command line takes no memory, so that even the start-up memory
  // message knows -q.
  std::string_view input, output;
  // For Request::usage: what is wrong, for the line on standard error, in
  // pieces (the words, an argument as given, the words after it).
  std::array<std::string_view, 3> problem;
};

// Reads the arguments; `own` are the program's own long options. The
// arguments are those of main, which outlive the result.
CommandLine read_command_line(std::string_view program,
                              std::span<const option> own, int argc,
                              char **argv);

// The hex value of an --origin: hex digits, "0x" before them or not, that
// fit 64 bits; none for any other text.
std::optional<std::uint64_t> hex_value(std::string_view text);
