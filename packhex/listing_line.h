// One line of a hex listing: comment lines, a label token at the start, and
// hex tokens, each giving one byte.
#pragma once

#include "pending_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What token_value gives for a token that is no byte value.
constexpr int kNotAHexDigit = -1; // a character that is no hex digit
constexpr int kValueOverFF = -2;  // hex digits only, but a value over FF

// The byte value of a token of hex digits (either case, leading zeros
// allowed), or one of the two codes above.
int token_value(std::string_view token);

enum class Fault { none, not_a_hex_digit, value_over_ff, address_mismatch };

// The first token of a line that is no byte value, or an address label
// that is not the line's address, as the report shows it. Small enough to
// come back in registers: the line conversion gives one for every line.
struct LineFault {
  std::size_t column = 0;   // 1-based byte column of the token's first byte
  std::uint32_t length = 0; // of the token, up to 4 GiB
  Fault kind = Fault::none;
  explicit operator bool() const { return kind != Fault::none; }
};

// The token of the fault in its line.
inline std::string_view fault_token(const LineFault &fault,
                                    std::string_view line) {
  return line.substr(fault.column - 1, fault.length);
}

// Appends the byte value of every token of the line to the pending bytes:
// none for a comment line, none for a label token. Gives the first invalid
// token instead, and then appends nothing: such a line is never written.
LineFault take_line_bytes(std::string_view line, PendingBytes &pending);

// With --check-addresses: the line's label, when it is an address label
// ("/", hex digits, an optional ":") that does not give `address`, the
// address of the line's first byte.
LineFault check_address_label(std::string_view line, std::uint64_t address);

// Why a token is no byte value, for the line on standard error.
const char *fault_reason(Fault kind);

// A token as that line shows it: bytes outside printable ASCII (and the
// backslash) as \xNN, cut after 40 characters with "...".
constexpr std::size_t kLongestShownToken = 40;
using TokenRoom = std::array<char, 4 * kLongestShownToken + 3>;
std::string_view shown_token(std::string_view token, TokenRoom &room);
