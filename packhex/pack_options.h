// packhex's own options: their table, what they ask for, and the rule
// between them.
#pragma once

#include "command_line.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The codes of packhex's own options, as the reader hands them on.
namespace pack_option {
enum : int { check_addresses = kFirstOwnOption, origin, buffered };
} // namespace pack_option

// In this order in --help, and in the usage line of an ambiguous
// abbreviation after the shared ones.
inline constexpr auto kPackOptions = option_table({
    {"check-addresses", pack_option::check_addresses, "",
     "сверять адреса-метки (/0100:) со счётом байтов",
     "check address labels (/0100:) against the byte count"},
    {"origin", pack_option::origin, "HEX",
     "адрес первого байта (с --check-addresses)",
     "the address of the first byte (with --check-addresses)"},
    {"buffered", pack_option::buffered, "",
     "читать и писать большими кусками (быстрее)",
     "read and write in large pieces (faster)"},
});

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
