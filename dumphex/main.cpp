// dumphex: turns a binary file into a hex listing.
#include "record_dump.h"
#include "run_frame.h"

namespace {
const Program kDumphex{
    .name = "dumphex",
    .description1 = "  Программа трансляции двоичных кодов в",
    .description2 = "          текстовый формат.",
    .usage1 = "Формат: DUMPHEX filename1 filename2",
    .usage3 = "        filename1 - имя исходного двоичного файла",
    .options = {},
    .option_help = {},
    .line_reserve = kDumpLineLength,
    .takes_break =
        false, // the signals keep their default: the run ends at once
    .convert = dump_records,
};
} // namespace

int main(int argc, char **argv) {
  return run_program(kDumphex, argc, argv);
}
