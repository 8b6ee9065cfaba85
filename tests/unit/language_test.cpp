// The screen's language from the locale variables, each case an
// environment of its own.
#include "language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Environment = std::map<std::string, std::string>;

// Asks language_from with a map in place of the process's environment, so the result does not hang
// on the locale of whoever runs the tests. A name not in the map gives a null pointer, as getenv
// does, and a variable set to nothing gives an empty string; the cases need both.
Language language_in(const Environment &environment) {
  return language_from([&](const char *name) -> const char * {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

TEST(Language, TheLocaleVariablesChooseIt) {
  constexpr Language ru = Language::russian, en = Language::english;
  struct Case {
    const char *name;
    Environment environment;
    Language language;
  };
  // The first of LC_ALL, LC_MESSAGES and LANG that is not empty gives the locale. None, C or POSIX
  // means Russian, and LANGUAGE is then not looked at. With another locale, LANGUAGE goes first:
  // de:fr_FR:ru_RU:en passes over de and fr_FR and stops at ru_RU. If no entry fits, the locale
  // decides: ru gives Russian, others such as de_DE or xx English.
  const Case cases[] = {
      {"none", {}, ru},
      {"all empty", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", ""}}, ru},
      {"C", {{"LANG", "C"}}, ru},
      {"C.UTF-8", {{"LANG", "C.UTF-8"}}, ru},
      {"C.utf8", {{"LANG", "C.utf8"}}, ru},
      {"POSIX", {{"LANG", "POSIX"}}, ru},
      {"ru_RU.UTF-8", {{"LANG", "ru_RU.UTF-8"}}, ru},
      {"ru alone", {{"LANG", "ru"}}, ru},
      {"en_US.UTF-8", {{"LANG", "en_US.UTF-8"}}, en},
      {"de_DE.UTF-8", {{"LANG", "de_DE.UTF-8"}}, en},
      {"a locale that names no language", {{"LANG", "xx"}}, en},
      {"LC_MESSAGES over LANG",
       {{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}},
       ru},
      {"LC_ALL over LC_MESSAGES",
       {{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}},
       en},
      {"LC_ALL=C over an English LANG",
       {{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}},
       ru},
      {"an empty LC_ALL counts for none",
       {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}},
       en},
      {"LC_CTYPE does not count",
       {{"LC_CTYPE", "en_US.UTF-8"}, {"LANG", "C.UTF-8"}},
       ru},
      {"LANGUAGE over LANG", {{"LANGUAGE", "ru"}, {"LANG", "en_US.UTF-8"}}, ru},
      {"LANGUAGE over a Russian LANG",
       {{"LANGUAGE", "en_US"}, {"LANG", "ru_RU.UTF-8"}},
       en},
      {"the first entry of LANGUAGE with ru or en",
       {{"LANGUAGE", "de:fr_FR:ru_RU:en"}, {"LANG", "en_US.UTF-8"}},
       ru},
      {"no entry of LANGUAGE with ru or en: the locale's",
       {{"LANGUAGE", "de:fr"}, {"LANG", "ru_RU.UTF-8"}},
       ru},
      {"empty entries of LANGUAGE are passed over",
       {{"LANGUAGE", "::en"}, {"LANG", "ru_RU.UTF-8"}},
       en},
      {"LANGUAGE is not read in the C locale",
       {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}},
       ru},
      {"nor without a locale", {{"LANGUAGE", "en"}}, ru},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(language_in(c.environment), c.language);
  }
}

} // namespace
