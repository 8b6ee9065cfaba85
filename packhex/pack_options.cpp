// The reading of packhex's own options.
#include "pack_options.h"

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
    }
  }
  if (settings.origin && !settings.check_addresses)
    refuse_without(command, "origin", "check-addresses");
  finish_reading(command);
  return settings;
}
