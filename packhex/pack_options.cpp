// The table of packhex's options, and the reading of its own.
#include "pack_options.h"

namespace {

// The codes count up from kFirstOwnOption, so kBuffered is that plus 2. None may be 0, the value
// that ends the reading loop below.
enum : int { kCheckAddresses = kFirstOwnOption, kOrigin, kBuffered };

// With a null flag pointer, getopt_long returns the code in the last field instead of storing it.
constexpr auto kOptions = option_table({
    {"check-addresses", no_argument, nullptr, kCheckAddresses},
    {"origin", required_argument, nullptr, kOrigin},
    {"buffered", no_argument, nullptr, kBuffered},
});

} // namespace

PackSettings read_pack_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv) {
  PackSettings settings;
  start_reading(command, program, kOptions, argc, argv);
  while (int code = next_option(command)) {
    switch (code) {
    case kCheckAddresses:
      settings.check_addresses = true;
      break;
    case kOrigin:
      settings.origin = origin_value(command);
      break;
    case kBuffered:
      settings.buffered = true;
      break;
    }
  }
  // Tested after the loop, so the two options may come in either order. The optional records
  // presence, not value: an origin of 0 still needs --check-addresses.
  if (settings.origin && !settings.check_addresses)
    refuse_without(command, "origin", "check-addresses");
  finish_reading(command);
  return settings;
}
