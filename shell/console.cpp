// Console output. Each print item goes out in one write at once, so progress
// marks show as they happen; write errors on standard output are ignored.
#include "console.h"

#include "break_key.h"
#include "shown_text.h"
#include "write_all.h"

#include <cstdlib>
#include <string>

namespace {

// TERM unset, empty or "dumb": a terminal that takes no escape sequences.
bool takes_escapes() {
  const char *term = std::getenv("TERM");
  return term && *term && std::string_view(term) != "dumb";
}

// One write of the bytes, which leave the screen at `column`; a break that
// stops it stops the run.
void write_screen(Console &c, std::string_view bytes, int column) {
  OnSignal rule =
      c.terminal && column != 1 ? OnSignal::stop_end_line : OnSignal::stop;
  raise_if_stopped(write_all(c.fd, bytes, rule));
}

// The item's bytes with the line ends that the wrap rule puts in, and the
// column they leave.
template <typename Out>
int wrapped(std::string_view text, int column, Out &out) {
  auto n = static_cast<long>(character_count(text));
  if (column + n - 1 > kLineWidth && n <= kLineWidth) {
    out += '\n';
    column = 1;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t bytes = character_bytes(text, i);
    out.append(text.substr(i, bytes));
    i += bytes;
    if (column == kLineWidth) {
      out += '\n';
      column = 1;
    } else {
      ++column;
    }
  }
  return column;
}

// A buffer on the stack for the items of the screen, which are short: the
// error report needs no memory to show that memory ran out.
struct ShortText {
  char bytes[256];
  std::size_t size = 0;
  bool fits(std::size_t more) const { return size + more <= sizeof bytes; }
  void operator+=(char ch) { bytes[size++] = ch; }
  void append(std::string_view s) {
    for (char ch : s)
      bytes[size++] = ch;
  }
};

} // namespace

void clear_screen(Console &c) {
  if (c.terminal && takes_escapes() && !c.silent)
    write_screen(c, "\x1b[H\x1b[2J", 1);
  c.column = 1;
}

void print_item(Console &c, std::string_view text) {
  if (break_pending()) raise_break();
  if (c.silent) return;
  // An item that ends before the last column goes out as it is: no line
  // end before it or in it.
  std::size_t n = character_count(text);
  if (static_cast<std::size_t>(c.column) + n <=
      static_cast<std::size_t>(kLineWidth)) {
    write_screen(c, text, c.column + static_cast<int>(n));
    c.column += static_cast<int>(n);
    return;
  }
  // At most one line end before the item and one per 80 characters in it.
  std::size_t most = text.size() + 1 + text.size() / kLineWidth;
  ShortText short_text;
  if (short_text.fits(most)) {
    int column = wrapped(text, c.column, short_text);
    write_screen(c, {short_text.bytes, short_text.size}, column);
    c.column = column;
  } else {
    std::string out;
    out.reserve(most);
    int column = wrapped(text, c.column, out);
    write_screen(c, out, column);
    c.column = column;
  }
}

std::string_view decimal_digits(unsigned long long n, NumberBuffer &buffer) {
  std::size_t at = buffer.size();
  do {
    buffer[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return {buffer.data() + at, buffer.size() - at};
}

std::string_view number_text(long long n, NumberBuffer &buffer) {
  unsigned long long magnitude = n < 0
                                     ? 0ULL - static_cast<unsigned long long>(n)
                                     : static_cast<unsigned long long>(n);
  buffer.back() = ' ';
  NumberBuffer digits;
  std::string_view d = decimal_digits(magnitude, digits);
  std::size_t at = buffer.size() - 1 - d.size();
  d.copy(buffer.data() + at, d.size());
  buffer[--at] = n < 0 ? '-' : ' ';
  return {buffer.data() + at, buffer.size() - at};
}

void print_number(Console &c, long long n) {
  NumberBuffer buffer;
  print_item(c, number_text(n, buffer));
}

void end_line(Console &c) {
  if (!c.silent) write_screen(c, "\n", 1);
  c.column = 1;
}
