// Expected screens and listings for the end-to-end tests.
#include "screen.h"

const ProgramUnderTest &dumphex() {
  static const ProgramUnderTest p{
      program_under_test("HEXPAIR_DUMPHEX", DUMPHEX_PATH),
      "dumphex",
      "  Программа трансляции двоичных кодов в",
      "          текстовый формат.",
      "Формат: DUMPHEX filename1 filename2",
      "        filename1 - имя исходного двоичного файла",
      "      --exact           последняя строка - только байты файла\n"
      "      --addresses       адрес в начале каждой строки (/0100:)\n"
      "      --origin=HEX      адрес первого байта (с --addresses)\n"
      "      --ascii           байты строки ещё и текстом (; |Hello|)\n"
      "      --skip=N          пропустить N байтов файла (0x10, 4K, 1M, 1G)\n"
      "      --length=L        не больше L байтов\n"
      "      --lf              конец строки - LF вместо CR LF\n"
      "      --buffered        читать и писать большими кусками (быстрее)\n"};
  return p;
}

const ProgramUnderTest &packhex() {
  static const ProgramUnderTest p{
      program_under_test("HEXPAIR_PACKHEX", PACKHEX_PATH),
      "packhex",
      "  Программа трансляции машинных кодов из",
      "      текстового формата в двоичный.",
      "Формат: PACKHEX filename1 filename2",
      "        filename1 - имя исходного текстового файла",
      "      --check-addresses сверять адреса-метки (/0100:) со счётом "
      "байтов\n"
      "      --origin=HEX      адрес первого байта (с --check-addresses)\n"
      "      --buffered        читать и писать большими кусками (быстрее)\n"};
  return p;
}

std::string banner_line() {
  return "Проект \"hexpair\", версия " HEXPAIR_VERSION "\n";
}

std::string start_screen(const ProgramUnderTest &p) {
  return banner_line() + p.description1 + "\n" + p.description2 + "\n\n";
}

std::string usage_screen(const ProgramUnderTest &p) {
  return start_screen(p) + "\n" + p.usage1 + "\n" + "   где:\n" + p.usage3 +
         "\n" + "                    с машинными кодами\n" +
         "        filename2 - имя выходного файла в который\n" +
         "                    осуществляется вывод\n" + "\n";
}

std::string help_screen(const ProgramUnderTest &p) {
  return usage_screen(p) + "Ключи:\n" +
         "  -q, --quiet           ничего не выводить на экран\n" +
         p.own_options + "  -h, --help            этот текст\n" +
         "  -V, --version         версия программы\n\n";
}

std::string announced(const ProgramUnderTest &p, const std::string &in,
                      const std::string &out) {
  return start_screen(p) + "\nФайл " + in + " транслируется в файл " + out +
         "\n\nТрансляция\n";
}
