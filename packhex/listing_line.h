// One line of a hex listing: comment lines, a label token at the start, and
// hex tokens, each giving one byte.
#pragma once

#include "scanner.h"

#include <string>
#include <string_view>

// What token_value gives for a token that is no byte value.
constexpr int kNotAHexDigit = -1; // a character that is no hex digit
constexpr int kValueOverFF = -2;  // hex digits only, but a value over FF

// The byte value of a token of hex digits (either case, leading zeros
// allowed), or one of the two codes above.
int token_value(std::string_view token);

// Why a token is no byte value, for the line on standard error.
const char *token_fault(int value);
// A token as that line shows it: bytes outside printable ASCII (and the
// backslash) as \xNN, cut after 40 characters with "...".
std::string shown_token(std::string_view token);

// Appends the byte value of every token of the line to bytes: none for a
// comment line, none for a label token. False at the first invalid token,
// which the scanner's token then holds.
bool take_line_bytes(Scanner &s, std::string_view line, std::string &bytes);
