// packhex's own options: their table, what they ask for, and the rule
// between them.
#pragma once

#include "command_line.h"
#include "image_records.h"
#include "other_listings.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The codes of packhex's own options, as the reader hands them on.
namespace pack_option {
enum : int {
  check_addresses = kFirstOwnOption,
  origin,
  buffered,
  fill,
  patch,
  from,
  to,
  record_size,
  lf
};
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
    {"fill", pack_option::fill, "HH",
     "заполнять пропуски между адресами байтом HH",
     "fill the gaps between addresses with the byte HH"},
    {"patch", pack_option::patch, "",
     "вписать байты по их адресам в имеющийся файл",
     "write the bytes in place into an existing file"},
    {"from", pack_option::from, "FORM",
     "листинг другой программы: xxd, plain, hexdump",
     "another tool's listing: xxd, plain, hexdump"},
    {"to", pack_option::to, "FORMAT", "писать образ: ihex или srec",
     "write an image: ihex or srec"},
    {"record-size", pack_option::record_size, "N",
     "байтов в записи образа, до 255 (16; с --to)",
     "bytes a record of the image, up to 255 (16; with --to)"},
    {"lf", pack_option::lf, "", "конец строки записей - LF (с --to)",
     "records end with LF alone (with --to)"},
});

struct PackSettings {
  // --check-addresses, or an option that implies it: every address label
  // is checked, and an end label ends a region.
  bool check_addresses = false;
  std::optional<std::uint64_t> origin; // --origin=HEX: the first address
  bool buffered = false; // --buffered: large reads and blocks, the same bytes
  std::optional<unsigned char> fill; // --fill=HH: the byte of every gap
  // --patch: the bytes written at their places into the existing output,
  // their addresses less the origin (0 unless given) its offsets.
  bool patch = false;
  // --from=FORM: another tool's listing, each line's offset checked.
  Dialect dialect = Dialect::hexpair;
  // --to=ihex|srec: the records of an image instead of the bytes, with
  // --record-size=N bytes a data record at most and --lf line ends.
  ImageFormat to = ImageFormat::binary;
  std::size_t record_size = 16;
  bool lf = false;
};

// Reads the arguments of main into `command`, the shared options and the
// names, and gives packhex's own options: --fill, --patch, --to and a
// --from of offsets imply --check-addresses, --origin needs one of them,
// --fill does not go with --patch, nor --to with --patch; --record-size
// and --lf need --to.
PackSettings read_pack_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv);
