// The language of the screen, chosen once at the start from the locale
// variables of the environment, and nothing else.
#pragma once

#include <functional>

enum class Language { russian, english };

// The value of an environment variable, or null where it is unset: getenv,
// or a stand-in for it.
using EnvironmentGetter = std::function<const char *(const char *name)>;

// The locale is the first non-empty of LC_ALL, LC_MESSAGES and LANG. None,
// or C, C.anything or POSIX, keeps the Russian screen that scripts know.
// Otherwise the first entry of LANGUAGE that begins with "ru" or "en"
// decides, else the locale's own: "ru..." is Russian, any other English.
// Whether the locale is installed does not matter.
Language language_from(const EnvironmentGetter &get);
