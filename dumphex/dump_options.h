// dumphex's own options: their table, what they ask for, and the rule
// between them.
#pragma once

#include "command_line.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The codes of dumphex's own options, as the reader hands them on.
namespace dump_option {
enum : int {
  exact = kFirstOwnOption,
  addresses,
  origin,
  ascii,
  skip,
  length,
  lf,
  buffered,
  anchored,
  diff,
  from
};
} // namespace dump_option

// What the input holds: bytes, or the records of an image (--from).
enum class InputFormat { binary, ihex, srec };

// In this order in --help, and in the usage line of an ambiguous
// abbreviation after the shared ones.
inline constexpr auto kDumpOptions = option_table({
    {"exact", dump_option::exact, "", "последняя строка - только байты файла",
     "the last line holds only the file's bytes"},
    {"addresses", dump_option::addresses, "",
     "адрес в начале каждой строки (/0100:)",
     "the address at the start of each line (/0100:)"},
    {"origin", dump_option::origin, "HEX",
     "адрес первого байта (с --addresses)",
     "the address of the first byte (with --addresses)"},
    {"ascii", dump_option::ascii, "", "байты строки ещё и текстом (; |Hello|)",
     "the line's bytes as text too (; |Hello|)"},
    {"skip", dump_option::skip, "N",
     "пропустить N байтов файла (0x10, 4K, 1M, 1G)",
     "skip N bytes of the file (0x10, 4K, 1M, 1G)"},
    {"length", dump_option::length, "L", "не больше L байтов",
     "dump at most L bytes"},
    {"lf", dump_option::lf, "", "конец строки - LF вместо CR LF",
     "end lines with LF instead of CR LF"},
    {"buffered", dump_option::buffered, "",
     "читать и писать большими кусками (быстрее)",
     "read and write in large pieces (faster)"},
    {"anchored", dump_option::anchored, "",
     "концы строк по содержимому (для diff)",
     "line ends chosen by the bytes (for diff)"},
    {"diff", dump_option::diff, "OLD", "только строки, отличные от файла OLD",
     "only the lines that differ from the file OLD"},
    {"from", dump_option::from, "FORMAT", "читать образ: ihex или srec",
     "read an image: ihex or srec"},
});

struct DumpSettings {
  bool exact = false;                  // --exact: the last line as long as
                                       // the bytes left
  bool addresses = false;              // --addresses: a label before a line
  std::optional<std::uint64_t> origin; // --origin=HEX: the first address
  bool ascii = false;                  // --ascii: the bytes as text after
                                       // the tokens
  bool lf = false;                     // --lf: lines end with LF alone
  std::uint64_t skip = 0;              // --skip=N: bytes of the input passed
  bool skip_from_end = false;          // --skip=-N: N counted from the end
  std::string_view skip_text;          // the value of --skip, as given
  std::optional<std::uint64_t> length; // --length=L: the most bytes dumped
  bool buffered = false; // --buffered: large reads and writes, the same text
  bool anchored = false; // --anchored: line ends chosen by the bytes
  // --diff=OLD: the name of the file whose lines are left out where the
  // input's are the same, in the arguments of main.
  std::optional<std::string_view> diff;
  // --from=ihex|srec: the image the records give, listed at its addresses
  // (--addresses and --exact implied).
  InputFormat from = InputFormat::binary;
};

// Reads the arguments of main into `command`, the shared options and the
// names, and gives dumphex's own options and what they imply: --diff
// --addresses and --exact, --anchored --exact. --origin needs --addresses
// or --diff; --anchored goes with neither, nor --diff with --skip or
// --length; "-" names one of --diff's file and the input at most. --from
// implies --addresses and --exact, and goes with none of --skip, --length,
// --origin, --anchored and --diff.
DumpSettings read_dump_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv);

// A count of bytes, for --skip and --length: decimal digits, or hex digits
// after "0x", then K, M or G in either case (times 1024, 1024^2, 1024^3);
// none for any other text or a value over 64 bits.
std::optional<std::uint64_t> byte_count(std::string_view text);
