// packhex: turns a hex listing back into a binary file.
#include "listing_loop.h"
#include "run_frame.h"

namespace {
const Program kPackhex{
    .name = "packhex",
    .description1 = "  Программа трансляции машинных кодов из",
    .description2 = "      текстового формата в двоичный.",
    .usage1 = "Формат: PACKHEX filename1 filename2",
    .usage3 = "        filename1 - имя исходного текстового файла",
    .options = {},
    .option_help = {},
    .line_reserve = 256, // a listing line of 128 tokens and their blanks
    .takes_break = true,
    .convert = pack_listing,
};
} // namespace

int main(int argc, char **argv) {
  return run_program(kPackhex, argc, argv);
}
