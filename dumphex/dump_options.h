// dumphex's own options: what they ask for, and the rule between them.
#pragma once

#include "command_line.h"

#include <cstdint>
#include <optional>
#include <string_view>

struct DumpSettings {
  bool exact = false;                  // --exact: the last line as long as
                                       // the bytes left
  bool addresses = false;              // --addresses: a label before a line
  std::optional<std::uint64_t> origin; // --origin=HEX: the first address
};

// Reads the arguments of main into `command`, the shared options and the
// names, and gives dumphex's own options; --origin needs --addresses.
DumpSettings read_dump_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv);
