// Expected screens for the end-to-end tests, line by line as they appear.
#include "screen.h"

const ProgramUnderTest &dumphex() {
  static const ProgramUnderTest p{
      program_under_test("HEXPAIR_DUMPHEX", DUMPHEX_PATH), "dumphex",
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
  -h, --help            этот текст
  -V, --version         версия программы

)"};
  return p;
}

const ProgramUnderTest &packhex() {
  static const ProgramUnderTest p{
      program_under_test("HEXPAIR_PACKHEX", PACKHEX_PATH), "packhex",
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
  -h, --help            этот текст
  -V, --version         версия программы

)"};
  return p;
}

std::string banner_line() {
  return "Проект \"hexpair\", версия " HEXPAIR_VERSION "\n";
}

std::string start_screen(const ProgramUnderTest &p) {
  return p.start;
}

std::string usage_screen(const ProgramUnderTest &p) {
  return p.usage;
}

std::string help_screen(const ProgramUnderTest &p) {
  return p.help;
}

std::string announced(const ProgramUnderTest &p, const std::string &in,
                      const std::string &out) {
  return p.start + "\nФайл " + in + " транслируется в файл " + out +
         "\n\nТрансляция\n";
}
