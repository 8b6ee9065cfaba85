// Console output. Each print item goes out in one write at once, so progress
// marks show as they happen; write errors on standard output are ignored.
#include "console.h"

#include "break_key.h"
#include "stop.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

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

// TERM unset, empty or "dumb": a terminal that takes no escape sequences.
bool takes_escapes() {
  const char *term = std::getenv("TERM");
  return term && *term && std::string_view(term) != "dumb";
}

// A character that would drive a terminal or show as garbage there: DEL, a
// C1 control (U+0080 to U+009F, two bytes in UTF-8) or a byte outside UTF-8.
bool unsafe_on_terminal(std::string_view character) {
  auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead >= 0x7F;
  return lead == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F;
}

} // namespace

void write_ignoring_errors(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string shown_name(std::string_view name, bool terminal) {
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    std::string_view character = name.substr(i, character_bytes(name, i));
    i += character.size();
    bool control = static_cast<unsigned char>(character[0]) < 32;
    if (control || (terminal && unsafe_on_terminal(character)))
      shown += '?';
    else
      shown += character;
  }
  return shown;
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
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += character_bytes(text, i))
    ++count;
  return count;
}

void clear_screen(Console &c) {
  if (c.terminal && takes_escapes())
    write_ignoring_errors(c.fd, "\x1b[H\x1b[2J");
  c.column = 1;
}

void print_item(Console &c, std::string_view text) {
  if (break_pending()) raise_break();
  long n = static_cast<long>(character_count(text));
  std::string out;
  out.reserve(text.size() + 2 + text.size() / kLineWidth);
  if (c.column + n - 1 > kLineWidth && n <= kLineWidth) {
    out += '\n';
    c.column = 1;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t bytes = character_bytes(text, i);
    out.append(text.substr(i, bytes));
    i += bytes;
    if (c.column == kLineWidth) {
      out += '\n';
      c.column = 1;
    } else {
      ++c.column;
    }
  }
  write_ignoring_errors(c.fd, out);
}

std::string number_text(long long n) {
  unsigned long long magnitude = n < 0
                                     ? 0ULL - static_cast<unsigned long long>(n)
                                     : static_cast<unsigned long long>(n);
  std::string digits = std::to_string(magnitude);
  return (n < 0 ? "-" : " ") + digits + " ";
}

void print_number(Console &c, long long n) {
  print_item(c, number_text(n));
}

void end_line(Console &c) {
  write_ignoring_errors(c.fd, "\n");
  c.column = 1;
}
