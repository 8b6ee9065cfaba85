// Listing interpretation: comment lines, label tokens and hex tokens, line
// by line, into the block output.
#pragma once

#include "program_shell.h"

#include <string_view>

constexpr int kInvalidToken = -1;

// The byte value of a token of hex digits (either case, leading zeros
// allowed), or kInvalidToken for an empty token, a character that is no hex
// digit, or a value of 256 or more.
int token_value(std::string_view token);

// The line loop; returns kExitSuccess or kExitInvalidInput.
int pack_listing(Run &run, const std::string &input_name,
                 const std::string &output_name);
