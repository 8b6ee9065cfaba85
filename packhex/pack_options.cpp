// The reading of packhex's own options.
#include "pack_options.h"

namespace {

// The byte of --fill: hex digits, 0x before them or not, of a value up to
// FF.
std::optional<unsigned char> fill_value(CommandLine &c) {
  std::optional<std::uint64_t> value = hex_value(c.value);
  if (!value || *value > 0xFF) {
    refuse(c, "invalid fill '", c.value,
           "': one byte in hex digits, with 0x or without");
    return std::nullopt;
  }
  return static_cast<unsigned char>(*value);
}

} // namespace

PackSettings read_pack_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv) {
  PackSettings settings;
  start_reading(command, program, kPackOptions.getopt, argc, argv);
  while (int code = next_option(command)) {
    switch (code) {
    case pack_option::check_addresses:
      settings.check_addresses = true;
      break;
    case pack_option::origin:
      settings.origin = origin_value(command);
      break;
    case pack_option::buffered:
      settings.buffered = true;
      break;
    case pack_option::fill:
      settings.fill = fill_value(command);
      break;
    case pack_option::patch:
      settings.patch = true;
      break;
    case pack_option::from:
      if (std::optional<Dialect> d = dialect_named(command.value))
        settings.dialect = *d;
      else
        refuse(command, "invalid form '", command.value,
               "': xxd, plain or hexdump");
      break;
    }
  }
  const bool offsets =
      settings.dialect == Dialect::xxd || settings.dialect == Dialect::hexdump;
  if (settings.origin && !settings.check_addresses && !settings.fill &&
      !settings.patch && !offsets)
    refuse_without(command, "origin", "check-addresses");
  if (settings.fill && settings.patch)
    refuse(command, "option '--fill' does not go with '", "--patch",
           "': a patch keeps the bytes of the file in its gaps");
  settings.check_addresses |=
      settings.fill.has_value() || settings.patch || offsets;
  finish_reading(command);
  return settings;
}
