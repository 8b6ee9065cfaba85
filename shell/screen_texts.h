// The words of the screens that both programs share, in each language the
// screen has; each program's own words are in its Program (run_frame.h).
#pragma once

#include "language.h"

#include <string_view>

struct ScreenTexts {
  // The banner's first line: project, the name in quotes, version.
  std::string_view project, version;
  // The usage text after its first line, which is the program's.
  std::string_view where, input_more, output, output_more;
  std::string_view options; // --help: the heading of the options' lines
  // The announcement: file, the input's name, into, the output's name; then
  // a line of its own before the marks.
  std::string_view file, into, converting;
  std::string_view invalid_input; // packhex: before the line number
};

const ScreenTexts &screen_texts(Language language);
