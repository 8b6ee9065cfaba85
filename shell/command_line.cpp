// The reading loop over getopt_long, and the usage problems both programs
// share.
#include "command_line.h"

#include "address_label.h"

namespace {

// The leading ":" makes a missing value an answer of its own, and keeps
// getopt_long from printing messages: they are ours.
constexpr const char *kShortOptions = ":qhV";

const option *with_code(std::span<const option> table, int code) {
  for (const option &o : table)
    if (o.name && o.val == code) return &o;
  return nullptr;
}

bool decided(const CommandLine &c) {
  return c.request != Request::convert;
}

bool begins(const option &o, std::string_view given) {
  return o.name && std::string_view(o.name).starts_with(given);
}

// A long option that begins more than one name of the table, which
// getopt_long answers as it answers an unknown one: the names, in the
// table's order, go into the problem. The problem has room for every name
// of a table of kMostOptions; a longer one, which no option_table makes,
// is named as far as it fits.
bool refuse_ambiguous(CommandLine &c, std::string_view arg) {
  if (!arg.starts_with("--")) return false;
  std::string_view given = arg.substr(2, arg.find('=') - 2);
  int names = 0;
  for (const option &o : c.table)
    names += begins(o, given) ? 1 : 0;
  if (names < 2) return false;
  refuse(c, "option '", arg, "' is ambiguous; possibilities:");
  std::size_t at = kAmbiguityHead;
  for (const option &o : c.table) {
    if (!begins(o, given)) continue;
    if (at + kPiecesPerName > c.problem.size()) break;
    c.problem[at++] = " '--";
    c.problem[at++] = o.name;
    c.problem[at++] = "'";
  }
  return true;
}

// An option that getopt_long did not take: unknown, ambiguous, or a long
// option given a value it does not take.
void refuse_unknown(CommandLine &c, std::string_view arg) {
  if (decided(c)) return; // the letter may be shown already
  // An unknown letter is no option's code, so a known code means a long
  // option given a value.
  const option *known = optopt != 0 ? with_code(c.table, optopt) : nullptr;
  if (optopt == 0) {
    if (!refuse_ambiguous(c, arg)) refuse(c, "unknown option '", arg, "'");
  } else if (known) {
    refuse(c, "option '--", known->name, "' takes no value");
  } else {
    c.letter = static_cast<char>(optopt);
    refuse(c, "unknown option '-", {&c.letter, 1}, "'");
  }
}

} // namespace

void start_reading(CommandLine &c, std::string_view program,
                   std::span<const option> table, int argc, char **argv) {
  c.program = program;
  c.table = table;
  c.argc = argc;
  c.argv = argv;
  optind = 0; // a fresh scan, also for a second reading
}

int next_option(CommandLine &c) {
  for (int code; (code = getopt_long(c.argc, c.argv, kShortOptions,
                                     c.table.data(), nullptr)) != -1;) {
    std::string_view arg = c.argv[optind - 1];
    switch (code) {
    case 'q':
      c.quiet = true;
      break;
    case 'h':
    case 'V':
      if (!decided(c))
        c.request = code == 'h' ? Request::help : Request::version;
      break;
    case ':':
      refuse(c, "option '", arg, "' needs a value");
      break;
    case '?':
      refuse_unknown(c, arg);
      break;
    default:
      c.value = optarg ? optarg : "";
      return code;
    }
  }
  return 0;
}

void finish_reading(CommandLine &c) {
  if (decided(c)) return;
  if (c.argc - optind != 2) {
    // The man page is named too: --help is Russian in the C locale.
    c.request = Request::usage;
    c.problem = {"two file names are needed; try '", c.program,
                 " --help' or 'man ", c.program, "'"};
    return;
  }
  c.input = c.argv[optind];
  c.output = c.argv[optind + 1];
}

void refuse(CommandLine &c, std::string_view words, std::string_view argument,
            std::string_view after) {
  if (decided(c)) return;
  c.request = Request::usage;
  c.problem = {words, argument, after};
}

void refuse_without(CommandLine &c, std::string_view option_name,
                    std::string_view needed) {
  if (decided(c)) return;
  c.request = Request::usage;
  c.problem = {"option '--", option_name, "' needs '--", needed, "'"};
}

std::optional<std::uint64_t> hex_value(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  return hex_number(text);
}

std::optional<std::uint64_t> origin_value(CommandLine &c) {
  std::optional<std::uint64_t> origin = hex_value(c.value);
  if (!origin)
    refuse(c, "invalid origin '", c.value,
           "': hex digits that fit 64 bits, with 0x or without");
  return origin;
}
