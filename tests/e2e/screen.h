// The screen texts the programs are expected to show, stated as the screen
// shows them, and what a run of either program looks like.
#pragma once

#include "test_support.h"

#include <string>

struct ProgramUnderTest {
  std::string exe, name;
  // Whole screens: the start (banner, description, an empty line), the
  // usage text after a wrong command line, and --help.
  std::string start, usage, help;
};

const ProgramUnderTest &dumphex();
const ProgramUnderTest &packhex();

std::string banner_line();
std::string start_screen(const ProgramUnderTest &p);
std::string usage_screen(const ProgramUnderTest &p);
std::string help_screen(const ProgramUnderTest &p);
// The start screen, the announcement and "Трансляция" for two short names.
std::string announced(const ProgramUnderTest &p, const std::string &in,
                      const std::string &out);
