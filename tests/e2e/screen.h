// The screen texts the programs are expected to show, built from their
// parts, and what a run of either program looks like.
#pragma once

#include "test_support.h"

#include <string>

struct ProgramUnderTest {
  std::string exe, name;
  std::string description1, description2, usage1, usage3;
  std::string own_options; // the lines of its own options in --help
};

const ProgramUnderTest &dumphex();
const ProgramUnderTest &packhex();

std::string banner_line();
// Banner and description, with the empty line after them.
std::string start_screen(const ProgramUnderTest &p);
std::string usage_screen(const ProgramUnderTest &p);
// What --help shows: the start, the usage text and the options.
std::string help_screen(const ProgramUnderTest &p);
// Start screen, announcement and "Трансляция" for two short names.
std::string announced(const ProgramUnderTest &p, const std::string &in,
                      const std::string &out);
