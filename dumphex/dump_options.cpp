// The table of dumphex's options, and the reading of its own.
#include "dump_options.h"

namespace {

enum : int { kExact = kFirstOwnOption, kAddresses, kOrigin };

constexpr auto kOptions = option_table({
    {"exact", no_argument, nullptr, kExact},
    {"addresses", no_argument, nullptr, kAddresses},
    {"origin", required_argument, nullptr, kOrigin},
});

} // namespace

DumpSettings read_dump_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv) {
  DumpSettings settings;
  start_reading(command, program, kOptions, argc, argv);
  while (int code = next_option(command)) {
    switch (code) {
    case kExact:
      settings.exact = true;
      break;
    case kAddresses:
      settings.addresses = true;
      break;
    case kOrigin:
      settings.origin = origin_value(command);
      break;
    }
  }
  if (settings.origin && !settings.addresses)
    refuse_without(command, "origin", "addresses");
  finish_reading(command);
  return settings;
}
