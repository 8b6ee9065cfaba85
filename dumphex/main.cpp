// dumphex: turns a binary file into a hex listing.
#include "dump_loop.h"
#include "dump_options.h"
#include "run_frame.h"

namespace {
// One table holds the help text in both languages, the options and the line room; main hands it on
// whole and takes the name from it for reading the command line as well.
const Program kDumphex{
    .name = "dumphex",
    .russian =
        {
            .description1 = "  Программа трансляции двоичных кодов в",
            .description2 = "          текстовый формат.",
            .usage_format = "Формат: DUMPHEX filename1 filename2",
            .usage_input = "        filename1 - имя исходного двоичного файла",
        },
    .english =
        {
            .description1 = "  Converts binary machine code",
            .description2 = "          into a text format.",
            .usage_format = "Usage: dumphex [OPTION]... INPUT OUTPUT",
            .usage_input = "        INPUT  - the name of the binary file",
        },
    .options = kDumpOptions.entries,
    .line_reserve = pass_room(kRecordDump),
};
} // namespace

int main(int argc, char **argv) {
  CommandLine command;
  // Comes before run_program, which takes both results: `command`, empty until this call, and the
  // settings. argc and argv go no further.
  DumpSettings settings =
      read_dump_command_line(command, kDumphex.name, argc, argv);
  // dump_listing is passed on, not called here; what run_program returns becomes the exit status.
  return run_program(kDumphex, command, dump_listing, settings);
}
