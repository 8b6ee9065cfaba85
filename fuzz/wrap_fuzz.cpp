// Fuzz target: the console's wrap rule over arbitrary print items. No screen
// line may hold more than 80 characters, and no character may be lost.
#include "console.h"
#include "shown_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The input as items: a length byte, then that many bytes; length 0 is an
// end line. Line feeds inside items become blanks: no screen text holds one.
struct Step {
  bool end_line;
  std::string item;
};

std::vector<Step> steps_of(const std::uint8_t *data, std::size_t size) {
  std::vector<Step> steps;
  std::size_t i = 0;
  while (i < size) {
    std::size_t n = data[i++];
    if (n == 0) {
      steps.push_back({true, {}});
      continue;
    }
    std::string item(reinterpret_cast<const char *>(data) + i,
                     std::min(n, size - i));
    i += item.size();
    for (char &c : item)
      if (c == '\n') c = ' ';
    steps.push_back({false, item});
  }
  return steps;
}

std::string screen_of(int fd) {
  std::string out(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  if (pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size()))
    std::abort();
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  static const int fd = memfd_create("screen", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
    std::abort();
  Console c;
  c.fd = fd;
  std::string text; // every item and end line, with no wrap line feeds
  for (const Step &step : steps_of(data, size)) {
    if (step.end_line) {
      end_line(c);
      text += '\n';
    } else {
      print_item(c, step.item);
      text += step.item;
    }
    if (c.column < 1 || c.column > kLineWidth) std::abort();
  }
  std::string screen = screen_of(fd);
  std::size_t start = 0;
  for (;;) {
    std::size_t end = screen.find('\n', start);
    std::string_view line(screen.data() + start,
                          (end == std::string::npos ? screen.size() : end) -
                              start);
    if (character_count(line) > static_cast<std::size_t>(kLineWidth))
      std::abort();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Removing every line feed from both sides must leave the same bytes.
  auto without_feeds = [](std::string s) {
    std::erase(s, '\n');
    return s;
  };
  if (without_feeds(screen) != without_feeds(text)) std::abort();
  return 0;
}
