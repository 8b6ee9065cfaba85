// The addresses of a listing as its address labels give them: the origin
// from the first label, regions closed by end labels, and the gaps between
// them. Under --check-addresses (and the options that imply it) every
// address label is checked; without it labels are names, and only a gap
// closed up is told.
#pragma once

#include "listing_line.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Regions {
  bool checked = false; // --check-addresses, or an option that implies it
  // --fill, --patch: a higher label after an end label opens a gap; else
  // such a gap is invalid input.
  bool gaps_allowed = false;
  // The origin is known: --origin gave it, or a byte or an address label
  // came; the first label before any byte gives it otherwise.
  bool origin_known = false;
  // The last address label stood alone on its line (an end label) and no
  // byte came since: the next label may open a gap. At the start, where
  // --origin is given, a first label above it may open one too.
  bool region_ended = false;
  // Unchecked: the address of the last end label, where no byte came
  // since; and whether a gap closed up was told, once a run.
  std::optional<std::uint64_t> end_label;
  bool gap_told = false;
  // Other tools' listings: after a "*" line, what fills the gap up to the
  // next offset, over and over (a zero for xxd, the line before it for
  // hexdump); and the bytes of the last line, for that.
  std::string repeated;
  std::string line_before;
};

// The regions of a pass: checked or not, gaps allowed or not, and the
// origin given or not.
Regions regions_for(bool checked, bool gaps_allowed, bool origin_given);

// What the address label of a line asks of the pass.
struct LabelVerdict {
  LineFault fault;
  // The label's address; none for a name, or a value over 64 bits.
  std::optional<std::uint64_t> address;
  // The bytes go on at `to` instead: the origin the first label gives, or
  // past a gap from `from`.
  bool moves = false;
  bool gap = false;
  // Unchecked: a gap after an end label, closed up, to be told.
  bool closed_gap = false;
  // The gap is filled with the regions' `repeated` bytes.
  bool repeat = false;
  std::uint64_t from = 0, to = 0;
  // The label token in its line, for a fault or a gap told.
  LineFault token;
};

// A line whose first token begins with "/": a label token.
bool may_have_label(std::string_view line);

// Judges the address label that begins the line, where the line's first
// byte would be at `address`. A label that is no address label is a name,
// and passes.
LabelVerdict judge_label(const Regions &r, std::string_view line,
                         std::uint64_t address);

// The address of the address label that begins the line; none where the
// line begins with another token, a name, or a value over 64 bits.
std::optional<std::uint64_t> line_label_address(std::string_view line);

// Judges the offset of a line of another tool's listing as an address
// label: every one is checked; after a "*" line a higher one leaves a gap
// that the bytes before repeat into.
LabelVerdict judge_offset(const Regions &r, std::optional<std::uint64_t> offset,
                          const LineFault &token, std::uint64_t address);

// The pass went on at the verdict's `to`.
void moved(Regions &r);

// A byte came: the origin is known, and a region goes on.
inline void bytes_came(Regions &r) {
  if (r.origin_known && !r.region_ended && !r.end_label) return;
  r.origin_known = true;
  r.region_ended = false;
  r.end_label.reset();
}

// A line of the address label of `address` and no byte, an end label,
// ends a region.
void region_ended_at(Regions &r, std::uint64_t address);
