// The one way in for every listing line: a run of whole lines from a chunk,
// or one line read alone, each taken by the first fast way that takes it
// (fast_ways.h), else by the rule (listing_line.h), which alone gives a
// line's fault.
#pragma once

#include "address_regions.h"
#include "fast_ways.h"
#include "listing_line.h"
#include "other_listings.h"
#include "pending_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The addresses the lines' labels are judged against: the state of the
// regions, which taking lines moves on, and the address of the first
// pending byte. Without regions no label is looked at.
struct LabelCheck {
  Regions *regions = nullptr;
  std::uint64_t first_pending = 0;
  // The lines of another tool's listing (--from) each give their offset
  // and bytes by its form; regions are needed then.
  Dialect dialect = Dialect::hexpair;
  // --to: a ";@" line of the image (image_notes.h) ends the run.
  bool notes = false;
};

struct LinesTaken {
  std::size_t characters = 0; // of the lines taken, with their line ends
  std::size_t lines = 0;
  // Where a fault or a label stopped the run: the line after them, which
  // lies at `characters`, with nothing of it pending; the fault of that
  // line, or what its label asks of the pass (a move, a gap closed up).
  std::string_view stopped_at;
  LineFault fault;
  LabelVerdict label;
  // With notes: the ";@" line that ended the run, the last line taken,
  // which gives no byte, for the pass to read.
  std::string_view note;
};

// Appends the bytes of the lines from the start of `lines` (the text of a
// chunk, chunk_text_end, or a line alone) to the pending bytes, while fewer
// than `block` are pending (a line alone is always taken), up to the first
// line that is not whole, that has a fault, or whose label asks the pass to
// move on or to tell a gap; with notes, up to and with a ";@" line. Throws
// std::bad_alloc when the pending bytes cannot grow.
LinesTaken take_lines(const Lines &lines, PendingBytes &pending,
                      std::size_t block, const LabelCheck &check);
