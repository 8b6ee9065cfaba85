// The screen texts the programs are expected to show, stated as the screen
// shows them, and what a run of either program looks like.
#pragma once

#include "test_support.h"

#include <string>

// Whole screens: the start (banner, description, an empty line), the usage
// text after a wrong command line, and --help.
struct Screens {
  std::string start, usage, help;
};

struct ProgramUnderTest {
  std::string exe, name;
  // The Russian screens, those of the C locale, which the tests run in.
  std::string start, usage, help;
  Screens english; // where the locale asks for English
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
// The same in English, ending with "Converting".
std::string announced_in_english(const ProgramUnderTest &p,
                                 const std::string &in, const std::string &out);
// The reason on standard error where standard output is the output without
// -q, with its hint.
std::string stdout_refusal(const ProgramUnderTest &p);
