// The screen's language by the locale variables: Russian, byte for byte as
// it has always been, in the C locale or none; English where the locale
// asks for it. Standard error and the exit status are the same in both.
#include "screen.h"
#include "test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Locale = std::vector<std::pair<std::string, std::string>>;

struct LocaleCase {
  const char *name;
  Locale locale;
  bool english;
};

const LocaleCase kLocales[] = {
    {"unset", {}, false},
    {"C", {{"LANG", "C"}}, false},
    {"C.UTF-8", {{"LANG", "C.UTF-8"}}, false},
    {"POSIX", {{"LANG", "POSIX"}}, false},
    {"ru_RU.UTF-8", {{"LANG", "ru_RU.UTF-8"}}, false},
    {"en_US.UTF-8", {{"LANG", "en_US.UTF-8"}}, true},
    {"de_DE.UTF-8", {{"LANG", "de_DE.UTF-8"}}, true},
    {"LANGUAGE over LANG",
     {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ru:en"}},
     false},
    {"LANGUAGE over a Russian LANG",
     {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en_GB"}},
     true},
    {"LC_MESSAGES over LANG",
     {{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}},
     true},
    {"LC_ALL=C over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C"}}, false},
};

RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 const std::vector<std::string> &args, const Locale &locale) {
  RunOptions options = in_folder(dir.path());
  options.locale = locale;
  return run_executable(p.exe, args, options);
}

// What a run shows in one language, and its line on standard error, which
// no locale changes.
struct ScreenCase {
  const char *name;
  const ProgramUnderTest &program;
  std::string listing; // the input "in", where there is one
  std::vector<std::string> args;
  std::string russian, english, errors;
  int status;
};

std::vector<ScreenCase> screen_cases() {
  const ProgramUnderTest &d = dumphex(), &p = packhex();
  return {
      {"dumphex --help", d, "", {"--help"}, d.help, d.english.help, "", 0},
      {"packhex --help", p, "", {"--help"}, p.help, p.english.help, "", 0},
      {"the usage text",
       p,
       "",
       {"in"},
       p.usage,
       p.english.usage,
       "packhex: two file names are needed; try 'packhex --help' or "
       "'man packhex'\n",
       2},
      {"a run",
       p,
       "41 42\r\n",
       {"in", "out"},
       announced(p, "in", "out") + "T",
       announced_in_english(p, "in", "out") + "T",
       "",
       0},
      {"the invalid-input message",
       p,
       "41\r\n4Z\r\n",
       {"in", "out"},
       announced(p, "in", "out") + "Неверный ввод в строке - 2 \n",
       announced_in_english(p, "in", "out") + "Invalid input on line 2 \n",
       "in:2:1: error: invalid token \"4Z\": not a hex digit\n",
       1},
      {"a run-time error report",
       d,
       "",
       {"none", "out"},
       announced(d, "none", "out") + error_report_text(53, 110),
       announced_in_english(d, "none", "out") + error_report_text(53, 110),
       "dumphex: none: No such file or directory\n",
       53},
  };
}

TEST(Language, EveryScreenIsInTheLanguageTheLocaleAsksFor) {
  const std::vector<ScreenCase> screens = screen_cases();
  for (const LocaleCase &l : kLocales) {
    for (const ScreenCase &s : screens) {
      SCOPED_TRACE(std::string(l.name) + ", " + s.name);
      TempDir dir;
      if (!s.listing.empty()) write_file(dir / "in", s.listing);
      RunResult r = run_in(dir, s.program, s.args, l.locale);
      EXPECT_EQ(r.screen, l.english ? s.english : s.russian);
      EXPECT_EQ(r.errors, s.errors);
      EXPECT_EQ(r.status, s.status);
    }
  }
}

// The English words are items of the screen as the Russian ones are: the
// one that would pass the 80th column starts the next line. Here
// " is converted into file " does, where the two characters shorter
// " транслируется в файл " ends in that column.
TEST(Language, AnEnglishScreenWrapsAt80CharactersAsTheRussianOne) {
  TempDir dir;
  const std::string name(53, 'n');
  write_file(dir / name, "");
  const Locale english = {{"LANG", "en_US.UTF-8"}};
  RunResult r = run_in(dir, dumphex(), {name, "out"}, english);
  EXPECT_EQ(r.screen, dumphex().english.start + "\nFile " + name +
                          "\n is converted into file out\n\nConverting\n");
  r = run_in(dir, dumphex(), {name, "out"}, {});
  EXPECT_EQ(r.screen, dumphex().start + "\nФайл " + name +
                          " транслируется в файл \nout\n\nТрансляция\n");
}

// The variables of the tests' own environment, as on an English desktop,
// reach no program that a test starts without setting them.
class CallerLocale {
public:
  CallerLocale(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~CallerLocale() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  CallerLocale(const CallerLocale &) = delete;
  CallerLocale &operator=(const CallerLocale &) = delete;

private:
  const char *name_;
  std::optional<std::string> old_;
};

TEST(Language, TheTestsOwnLocaleIsNotPassedOn) {
  CallerLocale lang("LANG", "en_US.UTF-8");
  CallerLocale messages("LC_MESSAGES", "en_US.UTF-8");
  CallerLocale all("LC_ALL", "en_US.UTF-8");
  CallerLocale language("LANGUAGE", "en");
  TempDir dir;
  EXPECT_EQ(run_in(dir, dumphex(), {"--help"}, {}).screen, dumphex().help);
  EXPECT_EQ(run_on_terminal(packhex().exe, {"--help"}).screen, packhex().help);
}

} // namespace
