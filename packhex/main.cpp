// packhex: turns a hex listing back into a binary file.
#include "listing.h"
#include "program_shell.h"

namespace {
const Program kPackhex{
    "  Программа трансляции машинных кодов из",
    "      текстового формата в двоичный.",
    "Формат: PACKHEX filename1 filename2",
    "        filename1 - имя исходного текстового файла",
    pack_listing,
    true,
};
} // namespace

int main(int argc, char **argv) {
  return run_program(kPackhex, argc, argv);
}
