// The one way in for every listing line: a run of whole lines from a chunk,
// or one line read alone, each taken by the first fast way that takes it
// (fast_ways.h), else by the rule (listing_line.h), which alone gives a
// line's fault.
#pragma once

#include "fast_ways.h"
#include "listing_line.h"
#include "pending_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where --check-addresses asks for it, the address of the first pending
// byte, so that each line's address label is checked against the address
// of that line's first byte.
struct LabelCheck {
  bool on = false;
  std::uint64_t first_pending = 0;
};

struct LinesTaken {
  std::size_t characters = 0; // of the lines taken, with their line ends
  std::size_t lines = 0;
  // The fault of the line after them, which lies at `characters`, where
  // one stopped the run; nothing of that line is pending.
  LineFault fault;
  std::string_view fault_line;
};

// Appends the bytes of the lines from the start of `lines` (the text of a
// chunk, chunk_text_end, or a line alone) to the pending bytes, while fewer
// than `block` are pending (a line alone is always taken), up to the first
// line that is not whole or that has a fault. Throws std::bad_alloc when
// the pending bytes cannot grow.
LinesTaken take_lines(const Lines &lines, PendingBytes &pending,
                      std::size_t block, const LabelCheck &check);
