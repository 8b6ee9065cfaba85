// An independent model of what packhex writes for a listing: the lines,
// their tokens and the blocks, computed straight from the bytes.
#pragma once

#include <cstdint>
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
// byte, counted from the origin; one with text joined after its colon is
// invalid too.
struct ModelChecks {
  bool addresses = false;
  std::uint64_t origin = 0;
};

ListingOutcome model_listing(std::string_view bytes, ModelChecks checks = {});
