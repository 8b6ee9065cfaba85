// dumphex: turns a binary file into a hex listing.
#include "dump_loop.h"
#include "dump_options.h"
#include "run_frame.h"

namespace {
constexpr std::string_view kOptionHelp[] = {
    "      --exact           последняя строка - только байты файла",
    "      --addresses       адрес в начале каждой строки (/0100:)",
    "      --origin=HEX      адрес первого байта (с --addresses)",
    "      --ascii           байты строки ещё и текстом (; |Hello|)",
    "      --skip=N          пропустить N байтов файла (0x10, 4K, 1M, 1G)",
    "      --length=L        не больше L байтов",
    "      --lf              конец строки - LF вместо CR LF",
    "      --buffered        читать и писать большими кусками (быстрее)",
};
const Program kDumphex{
    .name = "dumphex",
    .description1 = "  Программа трансляции двоичных кодов в",
    .description2 = "          текстовый формат.",
    .usage_format = "Формат: DUMPHEX filename1 filename2",
    .usage_input = "        filename1 - имя исходного двоичного файла",
    .option_help = kOptionHelp,
    .line_reserve = pass_room(kRecordDump),
};
} // namespace

int main(int argc, char **argv) {
  CommandLine command;
  DumpSettings settings =
      read_dump_command_line(command, kDumphex.name, argc, argv);
  return run_program(kDumphex, command, dump_listing, settings);
}
