// Lines on standard error, for people, scripts and editors, in English,
// besides the screen, which stays as it is.
#pragma once

#include "console.h"
#include "shown_text.h"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

// The most pieces of a line: room for the usage line of an ambiguous
// abbreviation, which names every option of a table. Pieces past it are
// left out.
constexpr std::size_t kMostDiagnosticPieces = 64;

// Writes the pieces and LF to standard error in one write, taking no
// memory: this also reports running out of it. Where standard error is the
// same file as the screen (one terminal, or 2>&1), an unfinished screen
// line is ended first, so that the line stands on its own. A break that
// stops the write stops the run.
void print_diagnostic(Console &screen,
                      std::span<const std::string_view> pieces);
inline void print_diagnostic(Console &screen,
                             std::initializer_list<std::string_view> pieces) {
  print_diagnostic(screen, std::span(pieces.begin(), pieces.size()));
}

// A file name as a diagnostic shows it: '' for the empty name, and the name
// masked for standard error (stricter when it is a terminal).
std::string_view diagnostic_name(const Console &screen, std::string_view name,
                                 NameBuffer &room);
