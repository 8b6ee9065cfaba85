// The screen texts the programs are expected to show, built from their
// parts, and what a run of either program looks like.
#pragma once

#include "failure_positions.h"

#include <string>

struct ProgramUnderTest {
  std::string exe;
  std::string description1, description2, usage1, usage3;
};

const ProgramUnderTest &dumphex();
const ProgramUnderTest &packhex();

std::string banner_line();
// Banner and description, with the empty line after them.
std::string start_screen(const ProgramUnderTest &p);
std::string usage_screen(const ProgramUnderTest &p);
// Start screen, announcement and "Трансляция" for two short names.
std::string announced(const ProgramUnderTest &p, const std::string &in,
                      const std::string &out);
std::string error_report(int code, FailurePosition position);
std::string invalid_input_message(long long line);

// A dump line per 16 bytes, the last filled with zeros, made independently
// of the program: what dumphex must write for these bytes.
std::string reference_dump(const std::string &bytes);
std::string padded_to_16(const std::string &bytes);
