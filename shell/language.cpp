// The choice of the screen's language from the locale variables.
#include "language.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace {

// The locales that no user chooses for a language: the C library's own.
bool plain_locale(std::string_view locale) {
  return locale == "C" || locale.starts_with("C.") || locale == "POSIX";
}

Language language_of(std::string_view name) {
  return name.starts_with("ru") ? Language::russian : Language::english;
}

} // namespace

Language language_from(const EnvironmentGetter &get) {
  std::string_view locale;
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *value = get(variable);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (locale.empty() || plain_locale(locale)) return Language::russian;
  // LANGUAGE is a list of languages by preference, "de:en_GB:ru"; only
  // the two the screen has count.
  const char *list = get("LANGUAGE");
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    std::string_view entry = rest.substr(0, rest.find(':'));
    if (entry.starts_with("ru") || entry.starts_with("en"))
      return language_of(entry);
    rest.remove_prefix(std::min(entry.size() + 1, rest.size()));
  }
  return language_of(locale);
}
