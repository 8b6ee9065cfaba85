// Diagnostics on standard error.
#include "diagnostic.h"

#include "break_key.h"
#include "file_access.h"
#include "write_all.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Standard error goes where the screen goes: one terminal, or 2>&1.
bool errors_on_screen(const Console &screen) {
  struct stat out {
  }, errors{};
  return fstat(screen.fd, &out) == 0 && fstat(screen.errors_fd, &errors) == 0 &&
         same_file(out, errors);
}

} // namespace

void print_diagnostic(Console &screen,
                      std::span<const std::string_view> pieces) {
  if (screen.errors_silent) return;
  iovec line[kMostDiagnosticPieces + 2];
  int count = 0;
  // A silent screen stays at column 1.
  if (screen.column != 1 && errors_on_screen(screen)) {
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
                                 NameBuffer &room) {
  if (name.empty()) return "''";
  return shown_name(name, isatty(screen.errors_fd) != 0, room);
}
