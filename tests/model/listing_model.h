// An independent model of what packhex writes for a listing: the lines,
// their tokens and the blocks, computed straight from the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ListingOutcome {
  int status = 0;             // 0, or 1 for invalid input
  std::uint64_t bad_line = 0; // the line of the invalid token
  std::string written;        // the bytes of the whole blocks written
  std::size_t blocks = 0;     // block writes, each shown by a mark "T"
};

// What packhex --check-addresses asks for: each address label ("/", hex
// digits, an optional ":") must give the address of its line's first
// byte, counted from the origin (without one, from the first label where
// it comes before any byte, else from 0); one with text joined after its
// colon is invalid too. A line of such a label and no byte ends a region:
// the next label may then go higher, leaving a gap of `fill` bytes, or of
// none where no fill is given (invalid then).
struct ModelChecks {
  bool addresses = false;
  std::optional<std::uint64_t> origin;
  std::optional<unsigned char> fill;
  // A listing saved as UTF-16 is refused whole; off for the rule of a line
  // alone.
  bool utf16_refused = true;
};

ListingOutcome model_listing(std::string_view bytes, ModelChecks checks = {});

// The checks of a line alone: the rule of its tokens, no more.
inline ModelChecks a_line_alone() {
  ModelChecks checks;
  checks.utf16_refused = false;
  return checks;
}
