// dumphex: turns a binary file into a hex listing.
#include "program_shell.h"
#include "record_dump.h"

namespace {
const Program kDumphex{
    "  Программа трансляции двоичных кодов в",
    "          текстовый формат.",
    "Формат: DUMPHEX filename1 filename2",
    "        filename1 - имя исходного двоичного файла",
    dump_records,
    false,
};
} // namespace

int main(int argc, char **argv) {
  return run_program(kDumphex, argc, argv);
}
