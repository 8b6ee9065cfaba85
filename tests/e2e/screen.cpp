// Expected screens for the end-to-end tests, line by line as they appear.
#include "screen.h"

// Holds the exact text expected on the screen from the two programs, so that end-to-end tests can
// compare a run's output byte for byte. Each program has one record, built on the first call and
// kept until the process ends, with its executable, its name and its screens in Russian and
// English. The small functions below read such a record and either hand back one screen or extend
// the start screen with the announcement of the two file names. The texts are written out in full
// rather than taken from the programs, so a change of wording there has to be repeated here.
const ProgramUnderTest &dumphex() {
  static const ProgramUnderTest p{
      program_under_test("HEXPAIR_DUMPHEX", DUMPHEX_PATH),
      "dumphex",
      // start
      "Проект \"hexpair\", версия " HEXPAIR_VERSION R"(
  Программа трансляции двоичных кодов в
          текстовый формат.

)",
      // usage
      "Проект \"hexpair\", версия " HEXPAIR_VERSION R"(
  Программа трансляции двоичных кодов в
          текстовый формат.


Формат: DUMPHEX filename1 filename2
   где:
        filename1 - имя исходного двоичного файла
                    с машинными кодами
        filename2 - имя выходного файла в который
                    осуществляется вывод

)",
      // --help
      "Проект \"hexpair\", версия " HEXPAIR_VERSION R"(
  Программа трансляции двоичных кодов в
          текстовый формат.


Формат: DUMPHEX filename1 filename2
   где:
        filename1 - имя исходного двоичного файла
                    с машинными кодами
        filename2 - имя выходного файла в который
                    осуществляется вывод

Ключи:
  -q, --quiet           ничего не выводить на экран
      --exact           последняя строка - только байты файла
      --addresses       адрес в начале каждой строки (/0100:)
      --origin=HEX      адрес первого байта (с --addresses)
      --ascii           байты строки ещё и текстом (; |Hello|)
      --skip=N          пропустить N байтов файла (0x10, 4K, 1M, 1G)
      --length=L        не больше L байтов
      --lf              конец строки - LF вместо CR LF
      --buffered        читать и писать большими кусками (быстрее)
      --anchored        концы строк по содержимому (для diff)
      --diff=OLD        только строки, отличные от файла OLD
      --from=FORMAT     читать образ: ihex или srec
  -h, --help            этот текст
  -V, --version         версия программы

)",
      {
          // start
          "Project \"hexpair\", version " HEXPAIR_VERSION R"(
  Converts binary machine code
          into a text format.

)",
          // usage
          "Project \"hexpair\", version " HEXPAIR_VERSION R"(
  Converts binary machine code
          into a text format.


Usage: dumphex [OPTION]... INPUT OUTPUT
   where:
        INPUT  - the name of the binary file
                 of machine code to read
        OUTPUT - the name of the file that
                 the output is written to

)",
          // --help
          "Project \"hexpair\", version " HEXPAIR_VERSION R"(
  Converts binary machine code
          into a text format.


Usage: dumphex [OPTION]... INPUT OUTPUT
   where:
        INPUT  - the name of the binary file
                 of machine code to read
        OUTPUT - the name of the file that
                 the output is written to

Options:
  -q, --quiet           print nothing on the screen
      --exact           the last line holds only the file's bytes
      --addresses       the address at the start of each line (/0100:)
      --origin=HEX      the address of the first byte (with --addresses)
      --ascii           the line's bytes as text too (; |Hello|)
      --skip=N          skip N bytes of the file (0x10, 4K, 1M, 1G)
      --length=L        dump at most L bytes
      --lf              end lines with LF instead of CR LF
      --buffered        read and write in large pieces (faster)
      --anchored        line ends chosen by the bytes (for diff)
      --diff=OLD        only the lines that differ from the file OLD
      --from=FORMAT     read an image: ihex or srec
  -h, --help            display this help and exit
  -V, --version         output version information and exit

)",
      }};
  // Hand out the one object, not a copy: the shell tests tell the programs apart by address (&p ==
  // &dumphex()). A copy of this record would pass for packhex there, and its failed input would be
  // expected at position 210 instead of 110.
  return p;
}

// Within each language the start text is the beginning of the usage text, and the usage text the
// beginning of the help. A new description therefore has to be changed in six literals, a new
// option only in the two help texts.
const ProgramUnderTest &packhex() {
  // The initializers are matched to the fields by position: exe, name, start, usage, help, then
  // the same three screens for English. The screens are all plain strings, so two that are swapped
  // still compile and show up only as failing comparisons. In each raw literal the line break
  // right after the opening parenthesis ends the version line, and the blank line before the
  // closing one is the empty line that ends the screen.
  static const ProgramUnderTest p{
      program_under_test("HEXPAIR_PACKHEX", PACKHEX_PATH),
      "packhex",
      // start
      "Проект \"hexpair\", версия " HEXPAIR_VERSION R"(
  Программа трансляции машинных кодов из
      текстового формата в двоичный.

)",
      // usage
      "Проект \"hexpair\", версия " HEXPAIR_VERSION R"(
  Программа трансляции машинных кодов из
      текстового формата в двоичный.


Формат: PACKHEX filename1 filename2
   где:
        filename1 - имя исходного текстового файла
                    с машинными кодами
        filename2 - имя выходного файла в который
                    осуществляется вывод

)",
      // --help
      "Проект \"hexpair\", версия " HEXPAIR_VERSION R"(
  Программа трансляции машинных кодов из
      текстового формата в двоичный.


Формат: PACKHEX filename1 filename2
   где:
        filename1 - имя исходного текстового файла
                    с машинными кодами
        filename2 - имя выходного файла в который
                    осуществляется вывод

Ключи:
  -q, --quiet           ничего не выводить на экран
      --check-addresses сверять адреса-метки (/0100:) со счётом байтов
      --origin=HEX      адрес первого байта (с --check-addresses)
      --buffered        читать и писать большими кусками (быстрее)
      --fill=HH         заполнять пропуски между адресами байтом HH
      --patch           вписать байты по их адресам в имеющийся файл
      --from=FORM       листинг другой программы: xxd, plain, hexdump
      --to=FORMAT       писать образ: ihex или srec
      --record-size=N   байтов в записи образа, до 255 (16; с --to)
      --lf              конец строки записей - LF (с --to)
  -h, --help            этот текст
  -V, --version         версия программы

)",
      {
          // start
          "Project \"hexpair\", version " HEXPAIR_VERSION R"(
  Converts machine code from
      a text format into binary.

)",
          // usage
          "Project \"hexpair\", version " HEXPAIR_VERSION R"(
  Converts machine code from
      a text format into binary.


Usage: packhex [OPTION]... INPUT OUTPUT
   where:
        INPUT  - the name of the text file
                 of machine code to read
        OUTPUT - the name of the file that
                 the output is written to

)",
          // --help
          "Project \"hexpair\", version " HEXPAIR_VERSION R"(
  Converts machine code from
      a text format into binary.


Usage: packhex [OPTION]... INPUT OUTPUT
   where:
        INPUT  - the name of the text file
                 of machine code to read
        OUTPUT - the name of the file that
                 the output is written to

Options:
  -q, --quiet           print nothing on the screen
      --check-addresses check address labels (/0100:) against the byte count
      --origin=HEX      the address of the first byte (with --check-addresses)
      --buffered        read and write in large pieces (faster)
      --fill=HH         fill the gaps between addresses with the byte HH
      --patch           write the bytes in place into an existing file
      --from=FORM       another tool's listing: xxd, plain, hexdump
      --to=FORMAT       write an image: ihex or srec
      --record-size=N   bytes a record of the image, up to 255 (16; with --to)
      --lf              records end with LF alone (with --to)
  -h, --help            display this help and exit
  -V, --version         output version information and exit

)",
      }};
  return p;
}

// The closing newline is part of the comparison: without it an expected version 1.2 would also
// match a screen that shows 1.25. Callers cut the screen to this string's size, which counts
// bytes, not Cyrillic letters.
std::string banner_line() {
  return "Проект \"hexpair\", версия " HEXPAIR_VERSION "\n";
}

// Tests with names too long for one line build on this, placing the line breaks of the
// announcement themselves.
std::string start_screen(const ProgramUnderTest &p) {
  return p.start;
}

// Covers the screen alone; the line that names the problem goes to standard error and is checked
// apart.
std::string usage_screen(const ProgramUnderTest &p) {
  return p.usage;
}

std::string help_screen(const ProgramUnderTest &p) {
  return p.help;
}

// The names go in as given, with no wrapping and no masking. A caller passes them as the screen
// shows them, so a file named "b" and a tab is passed as "b?".
std::string announced(const ProgramUnderTest &p, const std::string &in,
                      const std::string &out) {
  // The start screen already ends with an empty line, so the leading newline makes a second one
  // before the names. The text stops right after the newline of the last word, which lets callers
  // append what follows, such as an error report.
  return p.start + "\nФайл " + in + " транслируется в файл " + out +
         "\n\nТрансляция\n";
}

// Differs from the Russian form only in its words: the line breaks fall in the same places, so the
// same endings can be appended.
std::string announced_in_english(const ProgramUnderTest &p,
                                 const std::string &in,
                                 const std::string &out) {
  return p.english.start + "\nFile " + in + " is converted into file " + out +
         "\n\nConverting\n";
}

// Gives the reason alone, without the program's name in front or a newline behind.
std::string stdout_refusal(const ProgramUnderTest &p) {
  // The first literal is made a std::string because two character pointers cannot be added, and
  // the choice needs its parentheses because + binds tighter than ?:. For dumphex the text ends
  // "to write the listing there", for packhex "to write the bytes there". The choice goes by name,
  // not by address.
  return std::string("standard output is the output file; give -q to write "
                     "the ") +
         (p.name == "dumphex" ? "listing" : "bytes") + " there";
}
