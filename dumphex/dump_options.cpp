// The reading of dumphex's own options, and the byte counts of --skip and
// --length.
#include "dump_options.h"

#include "address_label.h"

namespace {

std::optional<std::uint64_t> decimal_number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(ch - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

constexpr std::string_view kCountRule =
    "': a decimal or 0x number that fits 64 bits, with K, M or G";

// The value of the --skip or --length just read, or a problem that begins
// with `invalid` ("invalid skip '").
std::optional<std::uint64_t> count_value(CommandLine &c,
                                         std::string_view invalid) {
  std::optional<std::uint64_t> count = byte_count(c.value);
  if (!count) refuse(c, invalid, c.value, kCountRule);
  return count;
}

} // namespace

std::optional<std::uint64_t> byte_count(std::string_view text) {
  unsigned shift = 0;
  if (!text.empty()) {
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
  if (shift != 0) text.remove_suffix(1);
  std::optional<std::uint64_t> value =
      text.starts_with("0x") || text.starts_with("0X")
          ? hex_number(text.substr(2))
          : decimal_number(text);
  if (!value || *value > UINT64_MAX >> shift) return std::nullopt;
  return *value << shift;
}

DumpSettings read_dump_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv) {
  DumpSettings settings;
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
      part = "--skip";
      settings.skip = count_value(command, "invalid skip '").value_or(0);
      break;
    case dump_option::length:
      part = "--length";
      settings.length = count_value(command, "invalid length '");
      break;
    case dump_option::lf:
      settings.lf = true;
      break;
    case dump_option::buffered:
      settings.buffered = true;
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
  if (settings.from != InputFormat::binary) {
    if (!part.empty())
      refuse(command, "option '", part,
             "' does not go with '--from': an image is listed whole, at "
             "its own addresses");
    settings.addresses = settings.exact = true;
  }
  if (settings.origin && !settings.addresses)
    refuse_without(command, "origin", "addresses");
  finish_reading(command);
  return settings;
}
