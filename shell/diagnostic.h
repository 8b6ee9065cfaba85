// Lines on standard error, for people and scripts: "program: message", in
// English, besides the screen, which stays as it is.
#pragma once

#include "console.h"

#include <string>
#include <string_view>

// Writes "program: message" and LF to standard error in one write. Where
// standard error is the same file as the screen (one terminal, or 2>&1), an
// unfinished screen line is ended first, so that the line stands on its own.
void print_diagnostic(Console &screen, std::string_view program,
                      std::string_view message);

// A file name as a diagnostic shows it: '' for the empty name, and the name
// as shown_name gives it for standard error.
std::string diagnostic_name(const Console &screen, std::string_view name);
