// Each program's table of options against the places that name its options
// besides it: the bash and zsh completions and the man pages, English and
// Russian. Each names every option of the table and no other, a value
// where the table has one; the man pages show --help's lines as made.
#include "dump_options.h"
#include "pack_options.h"
#include "shown_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Documented {
  std::string program;
  std::span<const OptionEntry> table;
};

const Documented kPrograms[] = {
    {"dumphex", kDumpOptions.entries},
    {"packhex", kPackOptions.entries},
};

// The man pages and the heading of their section of options.
const std::pair<std::string, std::string> kManPages[] = {
    {"man/", "OPTIONS"},
    {"man/ru/", "ПАРАМЕТРЫ"},
};

std::string source_file(const std::string &path) {
  return read_file(std::string(HEXPAIR_SOURCE_DIR) + "/" + path);
}

bool has_letter(const OptionEntry &o) {
  return o.code < kFirstOwnOption;
}

// The options as a completion offers them: "-q" for a letter, "--name",
// and "=" after the name of one that takes a value.
std::set<std::string> offered(std::span<const OptionEntry> table) {
  std::set<std::string> words;
  for (const OptionEntry &o : table) {
    if (has_letter(o)) words.insert({'-', static_cast<char>(o.code)});
    words.insert("--" + std::string(o.name) + (o.value.empty() ? "" : "="));
  }
  return words;
}

std::set<std::string> taking_values(std::span<const OptionEntry> table) {
  std::set<std::string> words;
  for (const OptionEntry &o : table)
    if (!o.value.empty()) words.insert("--" + std::string(o.name));
  return words;
}

// As a man page heads them: "-q", "--quiet", "--origin=HEX".
std::set<std::string> headed(std::span<const OptionEntry> table) {
  std::set<std::string> words;
  for (const OptionEntry &o : table) {
    if (has_letter(o)) words.insert({'-', static_cast<char>(o.code)});
    words.insert("--" + std::string(o.name) +
                 (o.value.empty() ? "" : "=" + std::string(o.value)));
  }
  return words;
}

std::set<std::string> words_of(const std::string &text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string w; in >> w;)
    words.insert(w);
  return words;
}

// The two quoted arguments of _hexpair_complete in the program's function:
// the options offered, and those whose value may follow after a blank.
std::vector<std::set<std::string>> bash_arguments(const std::string &text,
                                                  const std::string &program) {
  std::vector<std::set<std::string>> arguments;
  std::size_t at = text.find("_" + program + "() {");
  if (at != std::string::npos) at = text.find("_hexpair_complete", at);
  while (at != std::string::npos && arguments.size() < 2) {
    std::size_t open = text.find('\'', at);
    std::size_t close =
        open == std::string::npos ? open : text.find('\'', open + 1);
    if (close == std::string::npos) break;
    arguments.push_back(words_of(text.substr(open + 1, close - open - 1)));
    at = close + 1;
  }
  return arguments;
}

// The options that the arguments of _arguments describe, one a line, after
// the options they exclude: {-h,--help}[...], '--exact[...]',
// '--origin=[...]:...', the "=" kept.
std::set<std::string> zsh_options(const std::string &text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string_view rest = line;
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.starts_with("'(")) {
      std::size_t end = rest.find(")'");
      if (end == std::string_view::npos) continue;
      rest.remove_prefix(end + 2);
    }
    if (rest.starts_with('{')) {
      std::istringstream names(std::string(rest.substr(1, rest.find('}') - 1)));
      for (std::string name; std::getline(names, name, ',');)
        words.insert(name);
    } else if (rest.starts_with("'-") || rest.starts_with("\"-")) {
      words.insert(std::string(rest.substr(1, rest.find('[') - 1)));
    }
  }
  return words;
}

std::string unescaped(std::string line) {
  for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
    line.erase(at, 1);
  return line;
}

// The lines of the man page's section of options, from the heading to the
// next one.
std::vector<std::string> section(const std::string &page,
                                 const std::string &heading) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH"))
      inside = line == ".SH " + heading;
    else if (inside)
      lines.push_back(line);
  }
  return lines;
}

// The options that head the paragraphs (.TP) of the section: the words of
// the line after each that begin with "-", a value's name joined to the
// "=" before it.
std::set<std::string> man_options(const std::vector<std::string> &lines) {
  std::set<std::string> words;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    std::string head = unescaped(lines[i + 1]);
    for (char &ch : head)
      if (ch == '"' || ch == ',') ch = ' ';
    std::istringstream in(head);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;)
      tokens.push_back(t);
    for (std::size_t t = 1; t < tokens.size(); ++t) {
      if (!tokens[t].starts_with("-")) continue;
      if (tokens[t].ends_with("=") && t + 1 < tokens.size())
        words.insert(tokens[t] + tokens[t + 1]);
      else
        words.insert(tokens[t]);
    }
  }
  return words;
}

// The lines after "Ключи:" in the section's example of --help.
std::vector<std::string> man_help_lines(const std::vector<std::string> &lines) {
  std::vector<std::string> shown;
  bool inside = false;
  for (const std::string &line : lines) {
    if (line == ".EE") inside = false;
    if (inside) shown.push_back(unescaped(line));
    if (line == "Ключи:") inside = true;
  }
  return shown;
}

TEST(OptionDocs, TheBashCompletionsOfferEveryOptionOfTheTableAndNoOther) {
  for (const Documented &d : kPrograms) {
    SCOPED_TRACE("editors/bash/" + d.program);
    auto arguments =
        bash_arguments(source_file("editors/bash/" + d.program), d.program);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], offered(d.table));
    EXPECT_EQ(arguments[1], taking_values(d.table));
  }
}

TEST(OptionDocs, TheZshCompletionsOfferEveryOptionOfTheTableAndNoOther) {
  for (const Documented &d : kPrograms) {
    SCOPED_TRACE("editors/zsh/_" + d.program);
    EXPECT_EQ(zsh_options(source_file("editors/zsh/_" + d.program)),
              offered(d.table));
  }
}

TEST(OptionDocs, TheManPagesDescribeEveryOptionOfTheTableAndNoOther) {
  for (const Documented &d : kPrograms)
    for (const auto &[folder, heading] : kManPages) {
      SCOPED_TRACE(folder + d.program + ".1");
      std::vector<std::string> lines =
          section(source_file(folder + d.program + ".1"), heading);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(man_options(lines), headed(d.table));
    }
}

TEST(OptionDocs, TheManPagesShowTheHelpLinesMadeFromTheTable) {
  for (const Documented &d : kPrograms)
    for (const auto &[folder, heading] : kManPages) {
      SCOPED_TRACE(folder + d.program + ".1");
      std::vector<std::string> made;
      HelpLine room;
      for (const OptionEntry &o : d.table)
        made.emplace_back(help_line(o, Language::russian, room));
      EXPECT_EQ(man_help_lines(
                    section(source_file(folder + d.program + ".1"), heading)),
                made);
    }
}

// An option added with its Russian words alone would leave an empty line
// in the English --help; a long one would be wrapped by the screen.
TEST(OptionDocs, EveryOptionHasHelpLinesInBothLanguagesWithinTheScreen) {
  for (const Documented &d : kPrograms)
    for (const OptionEntry &o : d.table)
      for (Language language : {Language::russian, Language::english}) {
        SCOPED_TRACE(d.program + " --" + o.name);
        EXPECT_FALSE(
            (language == Language::english ? o.help_en : o.help_ru).empty());
        HelpLine room;
        EXPECT_LT(character_count(help_line(o, language, room)),
                  static_cast<std::size_t>(kLineWidth));
      }
}

} // namespace
