// dumphex: turns a binary file into a hex listing.
#include "record_dump.h"
#include "run_frame.h"

namespace {
constexpr option kOptions[] = {
    {"exact", no_argument, nullptr, kOptionExact},
    {"addresses", no_argument, nullptr, kOptionAddresses},
    {"origin", required_argument, nullptr, kOptionOrigin},
};
constexpr std::string_view kOptionHelp[] = {
    "      --exact           последняя строка - только байты файла",
    "      --addresses       адрес в начале каждой строки (/0100:)",
    "      --origin=HEX      адрес первого байта (с --addresses)",
};
const Program kDumphex{
    .name = "dumphex",
    .description1 = "  Программа трансляции двоичных кодов в",
    .description2 = "          текстовый формат.",
    .usage1 = "Формат: DUMPHEX filename1 filename2",
    .usage3 = "        filename1 - имя исходного двоичного файла",
    .options = kOptions,
    .option_help = kOptionHelp,
    .line_reserve = kLongestDumpLine,
    .takes_break =
        false, // the signals keep their default: the run ends at once
    .convert = dump_records,
};
} // namespace

int main(int argc, char **argv) {
  return run_program(kDumphex, argc, argv);
}
