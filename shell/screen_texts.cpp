// The shared screen texts, Russian as the programs have always shown them,
// and English.
#include "screen_texts.h"

#ifndef HEXPAIR_VERSION
#error "HEXPAIR_VERSION must be set by the build"
#endif

namespace {

// Two constant tables fill the same set of fields, and a selector hands out a reference to one of
// them. The version text is joined at compile time, so HEXPAIR_VERSION has to be a string literal.
constexpr ScreenTexts kRussian{
    .project = "Проект ",
    .version = ", версия " HEXPAIR_VERSION,
    .where = "   где:",
    .input_more = "                    с машинными кодами",
    .output = "        filename2 - имя выходного файла в который",
    .output_more = "                    осуществляется вывод",
    .options = "Ключи:",
    .file = "Файл ",
    .into = " транслируется в файл ",
    .converting = "Трансляция",
    .invalid_input = "Неверный ввод в строке -",
};

// A field left out of either table still compiles and shows as empty text.
constexpr ScreenTexts kEnglish{
    .project = "Project ",
    .version = ", version " HEXPAIR_VERSION,
    .where = "   where:",
    .input_more = "                 of machine code to read",
    .output = "        OUTPUT - the name of the file that",
    .output_more = "                 the output is written to",
    .options = "Options:",
    .file = "File ",
    .into = " is converted into file ",
    .converting = "Converting",
    .invalid_input = "Invalid input on line",
};

} // namespace

// Any value but english gets the Russian table; both live as long as the program.
const ScreenTexts &screen_texts(Language language) {
  return language == Language::english ? kEnglish : kRussian;
}
