// The help line of an option, made from its entry.
#include "option_table.h"

#include <algorithm>

namespace {

// The words of every help line begin after this many columns.
constexpr std::size_t kWordsColumn = 24;

struct LineBuilder {
  HelpLine &room;
  std::size_t size = 0;
  void add(std::string_view text) {
    std::size_t n = std::min(text.size(), room.size() - size);
    text.copy(room.data() + size, n);
    size += n;
  }
  void add_blanks(std::size_t n) {
    n = std::min(n, room.size() - size);
    std::fill_n(room.data() + size, n, ' ');
    size += n;
  }
};

} // namespace

std::string_view help_line(const OptionEntry &o, Language language,
                           HelpLine &room) {
  LineBuilder line{room};
  if (o.code < kFirstOwnOption) {
    const char letter[] = {' ', ' ', '-', static_cast<char>(o.code), ',', ' '};
    line.add({letter, sizeof letter});
  } else {
    line.add_blanks(6);
  }
  line.add("--");
  line.add(o.name);
  if (!o.value.empty()) {
    line.add("=");
    line.add(o.value);
  }
  // The names are ASCII, so bytes are columns here.
  line.add_blanks(line.size < kWordsColumn ? kWordsColumn - line.size : 1);
  line.add(language == Language::english ? o.help_en : o.help_ru);
  return {room.data(), line.size};
}
