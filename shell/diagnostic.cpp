// Diagnostics on standard error.
#include "diagnostic.h"

#include "break_key.h"
#include "write_all.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool same_file(int a, int b) {
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

} // namespace

void print_diagnostic(Console &screen,
                      std::span<const std::string_view> pieces) {
  if (screen.errors_silent) return;
  iovec line[kMostDiagnosticPieces + 2];
  int count = 0;
  // A silent screen stays at column 1.
  if (screen.column != 1 && same_file(screen.fd, screen.errors_fd)) {
    line[count++] = piece("\n");
    screen.column = 1; // as a person sees it, the screen's line has ended
  }
  for (std::string_view p :
       pieces.first(std::min(pieces.size(), kMostDiagnosticPieces)))
    line[count++] = piece(p);
  line[count++] = piece("\n");
  // A break that came since the last print item stops the line too.
  raise_if_stopped(write_all(screen.errors_fd, line, count, OnSignal::stop));
}

std::string_view diagnostic_name(const Console &screen, std::string_view name,
                                 NameRoom &room) {
  if (name.empty()) return "''";
  return shown_name(name, isatty(screen.errors_fd) != 0, room);
}
