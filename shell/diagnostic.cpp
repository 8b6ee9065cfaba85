// Diagnostics on standard error.
#include "diagnostic.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

bool same_file(int a, int b) {
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

iovec piece(std::string_view text) {
  return {const_cast<char *>(text.data()), text.size()};
}

} // namespace

void print_diagnostic(Console &screen, std::string_view program,
                      std::string_view message) {
  std::string_view lead;
  if (screen.column != 1 && same_file(screen.fd, screen.errors_fd)) {
    lead = "\n";
    screen.column = 1; // as a person sees it, the screen's line has ended
  }
  // One write, and no memory taken: this also reports running out of it.
  iovec pieces[] = {piece(lead), piece(program), piece(": "), piece(message),
                    piece("\n")};
  ssize_t n;
  do {
    n = writev(screen.errors_fd, pieces, 5);
  } while (n < 0 && errno == EINTR);
}

std::string diagnostic_name(const Console &screen, std::string_view name) {
  if (name.empty()) return "''";
  return shown_name(name, isatty(screen.errors_fd) != 0);
}
