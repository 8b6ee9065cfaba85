// One line of a hex listing: the rule that gives its bytes, comment lines,
// a label token at the start and hex tokens, and the fault of a line that
// breaks it.
#pragma once

#include "pending_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Fault {
  none,
  not_a_hex_digit,
  value_over_ff,
  // Address labels, where they are checked (address_regions.h).
  address_mismatch,  // not the address of the line's first byte
  label_with_text,   // "/0102:ba"
  address_goes_back, // lower than the address after an end label
  gap_without_fill,  // higher after an end label, and no way to fill it
  past_target_end,   // --patch: a region that starts past the target's end
  // Other tools' listings (other_listings.h).
  odd_hex_digits,  // a token of hex digits not in pairs
  not_an_offset,   // a line that does not begin with its offset
  offset_mismatch, // an offset that is not the address of the line's first
                   // byte
  utf16_text,      // the listing is UTF-16 text
  // --to: the ";@" lines (image_notes.h), and the addresses an image holds.
  bad_start,          // ";@start" without an address of 32 bits
  bad_header,         // ";@header" without a text or hex bytes
  second_note,        // a second ";@start" or ";@header"
  header_too_long,    // more bytes than an S0 record holds
  past_address_limit, // a byte past FFFFFFFF
};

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

// What a hex token gives: its byte, or the fault that makes it none.
struct TokenByte {
  Fault fault = Fault::none;
  unsigned char byte = 0;
};

// The rule for one token: hex digits in either case, any number of leading
// zeros, a value of at most FF. A character that is no hex digit makes the
// fault wherever it stands, also after a value over FF.
TokenByte token_byte(std::string_view token);

// The rule for one line. Its tokens are the runs of bytes above code 34
// up to the line's end; the bytes of code 34 or less separate them. A first
// token that begins with ";" or "#" makes a comment line, which gives no
// byte; a later token that begins with ";" starts a comment after the
// bytes, which runs to the line's end; a first token that begins with "/"
// is a label, which gives none; every other token gives its byte
// (token_byte), so a later one that begins with "#" or "/" is invalid. The
// bytes are appended to the pending bytes; at the first invalid token the
// line gives that fault instead and appends nothing: such a line is never
// written.
LineFault line_bytes_by_rule(std::string_view line, PendingBytes &pending);

// Why a token is no byte value, for the line on standard error.
const char *fault_reason(Fault kind);

// A token as that line shows it: bytes outside printable ASCII (and the
// backslash) as \xNN, cut after 40 characters with "...".
constexpr std::size_t kLongestShownToken = 40;
using TokenBuffer = std::array<char, 4 * kLongestShownToken + 3>;
std::string_view shown_token(std::string_view token, TokenBuffer &buffer);
