// The reading of dumphex's own options, and the byte counts of --skip and
// --length.
#include "dump_options.h"

#include "address_label.h"
#include "file_access.h"

namespace {

// An empty text gives none, so a lone "K", which byte_count strips to nothing, is no count.
std::optional<std::uint64_t> decimal_number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tested before the multiplication, since value * 10 + digit would wrap silently. After
    // 1844674407370955161 a digit 5 gives exactly UINT64_MAX and passes; for a 6 the limit drops
    // to 1844674407370955160 and the number is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

constexpr std::string_view kCountRule =
    "': a decimal or 0x number that fits 64 bits, with K, M or G";
constexpr std::string_view kSkipRule =
    "': a decimal or 0x number that fits 64 bits, with K, M or G; a - "
    "before it counts from the end";

// The value of the --length just read, or a problem.
std::optional<std::uint64_t> length_value(CommandLine &c) {
  std::optional<std::uint64_t> count = byte_count(c.value);
  if (!count) refuse(c, "invalid length '", c.value, kCountRule);
  return count;
}

// The value of the --skip just read, a "-" before it counting from the
// end, or a problem.
void read_skip(CommandLine &c, DumpSettings &settings) {
  std::string_view text = c.value;
  settings.skip_text = text;
  // Each --skip sets the text, the sign and the count afresh, so --skip=16 after --skip=-4K counts
  // from the start again.
  settings.skip_from_end = text.starts_with('-');
  if (settings.skip_from_end) text.remove_prefix(1);
  std::optional<std::uint64_t> count = byte_count(text);
  // The message quotes c.value, with the "-" that text has lost by now.
  if (!count) refuse(c, "invalid skip '", c.value, kSkipRule);
  settings.skip = count.value_or(0);
}

// The rules between the options, then what --diff and --anchored imply.
// The first problem is the one told.
void apply_rules(CommandLine &c, DumpSettings &s, bool skip_given) {
  if (s.anchored && s.addresses) refuse_together(c, "anchored", "addresses");
  if (s.anchored && s.diff) refuse_together(c, "anchored", "diff");
  if (s.diff && skip_given) refuse_together(c, "diff", "skip");
  if (s.diff && s.length) refuse_together(c, "diff", "length");
  // --diff stands in for --addresses here because it turns the labels on further down.
  if (s.origin && !s.addresses && !s.diff)
    refuse_without(c, "origin", "addresses");
  // The implied settings come after the checks: with addresses set earlier, --anchored --diff
  // would be refused for an --addresses that was not given.
  if (s.diff) {
    s.addresses = true;
    s.exact = true;
    c.other_input = *s.diff;
  }
  if (s.anchored) s.exact = true;
}

} // namespace

std::optional<std::uint64_t> byte_count(std::string_view text) {
  unsigned shift = 0;
  if (!text.empty()) {
    // None of these letters is a hex digit, so a suffix cannot be taken for the end of a 0x
    // number: 0x1K is 1024.
    switch (text.back()) {
    case 'K':
    case 'k':
      shift = 10;
      break;
    case 'M':
    case 'm':
      shift = 20;
      break;
    case 'G':
    case 'g':
      shift = 30;
      break;
    }
  }
  // One letter goes at most: "1KK" leaves "1K", which decimal_number refuses.
  if (shift != 0) text.remove_suffix(1);
  std::optional<std::uint64_t> value =
      text.starts_with("0x") || text.starts_with("0X")
          ? hex_number(text.substr(2))
          : decimal_number(text);
  // Compares with the largest value that survives the shift, as a left shift drops high bits
  // silently. With G that is 17179869183; 17179869184G would be 2^64 and come out as 0.
  if (!value || *value > UINT64_MAX >> shift) return std::nullopt;
  return *value << shift;
}

DumpSettings read_dump_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv) {
  DumpSettings settings;
  // Kept apart from settings.skip because --skip=0 leaves the default value there, and --diff
  // refuses it all the same.
  bool skip_given = false;
  // The options that an image listed whole at its addresses leaves no
  // room for, as given last.
  std::string_view part;
  start_reading(command, program, kDumpOptions.getopt, argc, argv);
  while (int code = next_option(command)) {
    switch (code) {
    case dump_option::exact:
      settings.exact = true;
      break;
    case dump_option::addresses:
      settings.addresses = true;
      break;
    case dump_option::origin:
      part = "--origin";
      settings.origin = origin_value(command);
      break;
    case dump_option::ascii:
      settings.ascii = true;
      break;
    case dump_option::skip:
      read_skip(command, settings);
      skip_given = true;
      part = "--skip";
      break;
    case dump_option::length:
      settings.length = length_value(command);
      part = "--length";
      break;
    case dump_option::lf:
      settings.lf = true;
      break;
    case dump_option::buffered:
      settings.buffered = true;
      break;
    case dump_option::anchored:
      settings.anchored = true;
      part = "--anchored";
      break;
    case dump_option::diff:
      settings.diff = command.value;
      part = "--diff";
      break;
    case dump_option::from:
      if (command.value == "ihex")
        settings.from = InputFormat::ihex;
      else if (command.value == "srec")
        settings.from = InputFormat::srec;
      else
        refuse(command, "invalid format '", command.value, "': ihex or srec");
      break;
    }
  }
  // Waits for the end of the loop because --from may stand before or after an option it excludes.
  // The last such option is the one named: --skip=1 --diff=A --from=ihex tells of --diff.
  if (settings.from != InputFormat::binary) {
    if (!part.empty())
      refuse(command, "option '", part,
             "' does not go with '--from': an image is listed whole, at "
             "its own addresses");
    settings.addresses = settings.exact = true;
  }
  apply_rules(command, settings, skip_given);
  finish_reading(command);
  // Standard input can be read as one of the two only.
  if (command.request == Request::convert && settings.diff &&
      names_standard_stream(*settings.diff) &&
      names_standard_stream(command.input))
    refuse(command, "the old and the new file cannot both be '-'", "", "");
  return settings;
}
