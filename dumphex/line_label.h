// The address label before a dump line, "/" and the address's upper-case
// hex digits (as many as the listing's widest label has, four at least) and
// ": ", as --addresses writes it: once a
// line, so with SSSE3 where the processor has it (a run-time check), and
// with address_digits elsewhere and in a build without the fast paths. Both
// ways are defined where they compile, so that the tests run each.
#pragma once

#include "cpu_check.h"

#include <cstddef>
#include <cstdint>

// The longest label, of sixteen digits.
constexpr std::size_t kLongestLineLabel = 1 + 16 + 2;

// The fewest digits of a label.
constexpr std::size_t kShortestLabelDigits = 4;

// The ways put_line_label may take, for the tests and the timing.
std::size_t put_line_label_by_digits(std::uint64_t address, std::size_t least,
                                     char *out);
#ifdef __SSE2__
// Only where has_ssse3().
std::size_t put_line_label_ssse3(std::uint64_t address, std::size_t least,
                                 char *out);
#endif

// Writes the label of `address` at out, with `least` digits (4 to 16) or
// as many more as the address needs, leading zeros before them. out has
// room for kLongestLineLabel characters (all of which may be written).
// Gives the label's length. Inline, so that a loop of labels asks for the
// way once.
inline std::size_t put_line_label(std::uint64_t address, std::size_t least,
                                  char *out) {
#if HEXPAIR_FAST_PATHS && defined(__SSE2__)
  if (has_ssse3()) return put_line_label_ssse3(address, least, out);
#endif
  return put_line_label_by_digits(address, least, out);
}
