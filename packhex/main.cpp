// packhex: turns a hex listing back into a binary file.
#include "listing_loop.h"
#include "pack_options.h"
#include "run_frame.h"

namespace {
// One constant describes the program to both steps of main: its name goes to the command-line
// reading, and the whole of it, with the texts in two languages and the option table, to
// run_program.
const Program kPackhex{
    .name = "packhex",
    .russian =
        {
            .description1 = "  Программа трансляции машинных кодов из",
            .description2 = "      текстового формата в двоичный.",
            .usage_format = "Формат: PACKHEX filename1 filename2",
            .usage_input = "        filename1 - имя исходного текстового файла",
        },
    .english =
        {
            .description1 = "  Converts machine code from",
            .description2 = "      a text format into binary.",
            .usage_format = "Usage: packhex [OPTION]... INPUT OUTPUT",
            .usage_input = "        INPUT  - the name of the text file",
        },
    .options = kPackOptions.entries,
    .line_reserve = 256, // a listing line of 128 tokens and their blanks
};
} // namespace

// The options are read first, so pack_listing, handed over as a function, gets finished settings
// before it opens a file.
int main(int argc, char **argv) {
  CommandLine command;
  PackSettings settings =
      read_pack_command_line(command, kPackhex.name, argc, argv);
  // What run_program returns becomes the exit status of the process.
  return run_program(kPackhex, command, pack_listing, settings);
}
