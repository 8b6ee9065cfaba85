// The command-line rules over getopt_long.
#include "command_line.h"

#include "address_label.h"

#include <algorithm>

namespace {

constexpr option kCommon[] = {
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
};
// The leading ":" makes a missing value an answer of its own, and keeps
// getopt_long from printing messages: they are ours.
constexpr const char *kShortOptions = ":qhV";

// Every byte as a text of its own, for the letter of an unknown option.
constexpr auto kLetters = [] {
  std::array<char, 256> letters{};
  for (int i = 0; i < 256; ++i)
    letters[static_cast<std::size_t>(i)] = static_cast<char>(i);
  return letters;
}();

std::string_view letter(int code) {
  return {&kLetters[static_cast<std::size_t>(code & 0xFF)], 1};
}

// A program has a few options of its own.
constexpr std::size_t kMostOwnOptions = 8;

template <typename Table>
const option *with_code(const Table &table, int code) {
  for (const option &o : table)
    if (o.name && o.val == code) return &o;
  return nullptr;
}

// The problem told; the callers tell only the first.
void say(CommandLine &c, std::string_view words, std::string_view what,
         std::string_view after) {
  c.request = Request::usage;
  c.problem = {words, what, after};
}

// The problem of an option that getopt_long did not take: unknown, or a
// long option given a value it does not take.
template <typename Table>
void say_refused(CommandLine &c, const Table &table, std::string_view arg) {
  // An unknown letter is no option's code, so a known code means a long
  // option given a value.
  const option *known = optopt != 0 ? with_code(table, optopt) : nullptr;
  if (optopt == 0)
    say(c, "unknown option '", arg, "'");
  else if (known)
    say(c, "option '--", known->name, "' takes no value");
  else
    say(c, "unknown option '-", letter(optopt), "'");
}

} // namespace

std::optional<std::uint64_t> hex_value(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  return hex_number(text);
}

CommandLine read_command_line(std::string_view program,
                              std::span<const option> own, int argc,
                              char **argv) {
  // The common options, the program's own, and the zero entry at the end.
  std::array<option, std::size(kCommon) + kMostOwnOptions + 1> table{};
  std::size_t n = 0;
  for (const option &o : kCommon)
    table[n++] = o;
  for (const option &o : own.first(std::min(own.size(), kMostOwnOptions)))
    table[n++] = o;
  CommandLine c;
  c.request = Request::convert;
  bool decided = false; // help, version or a problem came first
  bool origin_given = false;
  optind = 0; // a fresh scan, also for a second call
  for (int code; (code = getopt_long(argc, argv, kShortOptions, table.data(),
                                     nullptr)) != -1;) {
    std::string_view arg = argv[optind - 1];
    switch (code) {
    case 'q':
      c.settings.quiet = true;
      continue;
    case kOptionExact:
      c.settings.exact = true;
      continue;
    case kOptionAddresses:
      c.settings.addresses = true;
      continue;
    case kOptionCheckAddresses:
      c.settings.check_addresses = true;
      continue;
    case kOptionOrigin:
      origin_given = true;
      c.settings.origin = hex_value(optarg);
      if (c.settings.origin || decided) continue;
      say(c, "invalid origin '", optarg,
          "': hex digits that fit 64 bits, with 0x or without");
      break;
    case 'h':
    case 'V':
      if (!decided) c.request = code == 'h' ? Request::help : Request::version;
      break;
    case ':':
      if (!decided) say(c, "option '", arg, "' needs a value");
      break;
    default: // '?'
      if (!decided) say_refused(c, table, arg);
      break;
    }
    decided = true;
  }
  if (decided) return c;
  if (origin_given && !c.settings.addresses && !c.settings.check_addresses) {
    // A program that takes --origin takes one of the two.
    const option *needed = with_code(table, kOptionAddresses);
    if (!needed) needed = with_code(table, kOptionCheckAddresses);
    say(c, "option '--origin' needs '--", needed ? needed->name : "", "'");
    return c;
  }
  if (argc - optind != 2) {
    say(c, "two file names are needed; see '", program, " --help'");
    return c;
  }
  c.input = argv[optind];
  c.output = argv[optind + 1];
  return c;
}
