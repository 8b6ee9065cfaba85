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
  bool ascii = false;                  // --ascii: the bytes as text after
                                       // the tokens
  bool lf = false;                     // --lf: lines end with LF alone
  std::uint64_t skip = 0;              // --skip=N: bytes of the input passed
  std::optional<std::uint64_t> length; // --length=L: the most bytes dumped
  bool buffered = false; // --buffered: large reads and writes, the same text
};

// Reads the arguments of main into `command`, the shared options and the
// names, and gives dumphex's own options; --origin needs --addresses.
DumpSettings read_dump_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv);

// A count of bytes, for --skip and --length: decimal digits, or hex digits
// after "0x", then K, M or G in either case (times 1024, 1024^2, 1024^3);
// none for any other text or a value over 64 bits.
std::optional<std::uint64_t> byte_count(std::string_view text);
