// Names made safe to show, and UTF-8 characters counted.
#include "shown_text.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Length of the sequence a lead byte announces and the range its second byte
// must lie in (which rules out overlong forms and surrogates); 0 for no lead.
struct Lead {
  std::size_t length;
  unsigned char low, high;
};

Lead lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// A character that would drive a terminal or show as garbage there: DEL, a
// C1 control (U+0080 to U+009F, two bytes in UTF-8) or a byte outside UTF-8.
bool unsafe_on_terminal(std::string_view character) {
  auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead >= 0x7F;
  return lead == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F;
}

} // namespace

NameBuffer buffer_for_names(std::size_t longest) {
  return {std::make_unique_for_overwrite<char[]>(longest), longest};
}

std::string_view shown_name(std::string_view name, bool terminal,
                            NameBuffer &buffer) {
  // Most names hold nothing to mask, and are shown as they are.
  auto as_is = [terminal](char ch) {
    auto b = static_cast<unsigned char>(ch);
    return b >= 32 && (b < 0x7F || !terminal);
  };
  if (std::all_of(name.begin(), name.end(), as_is)) return name;
  name = name.substr(0, std::min(name.size(), buffer.size));
  std::size_t shown = 0;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t bytes = character_bytes(name, i);
    std::string_view character = name.substr(i, bytes);
    i += bytes;
    bool control = static_cast<unsigned char>(character[0]) < 32;
    if (control || (terminal && unsafe_on_terminal(character))) {
      buffer.bytes[shown++] = '?';
    } else {
      std::memcpy(buffer.bytes.get() + shown, character.data(), bytes);
      shown += bytes;
    }
  }
  return {buffer.bytes.get(), shown};
}

std::size_t character_bytes(std::string_view text, std::size_t i) {
  Lead lead = lead_of(static_cast<unsigned char>(text[i]));
  if (lead.length == 0 || i + lead.length > text.size()) return 1;
  auto second = static_cast<unsigned char>(text[i + 1]);
  if (second < lead.low || second > lead.high) return 1;
  for (std::size_t k = 2; k < lead.length; ++k)
    if (!is_continuation(static_cast<unsigned char>(text[i + k]))) return 1;
  return lead.length;
}

std::size_t character_count(std::string_view text) {
  // ASCII and two-byte sequences (the Cyrillic of the screen) are told
  // here; every other byte goes to character_bytes.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < text.size() &&
               is_continuation(static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
    } else {
      i += character_bytes(text, i);
    }
  }
  return count;
}
