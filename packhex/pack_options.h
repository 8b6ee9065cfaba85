// packhex's own options: what they ask for, and the rule between them.
#pragma once

#include "command_line.h"

#include <cstdint>
#include <optional>
#include <string_view>

struct PackSettings {
  bool check_addresses = false;        // --check-addresses: labels checked
  std::optional<std::uint64_t> origin; // --origin=HEX: the first address
  bool buffered = false; // --buffered: large reads and blocks, the same bytes
};

// Reads the arguments of main into `command`, the shared options and the
// names, and gives packhex's own options; --origin needs --check-addresses.
PackSettings read_pack_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv);
