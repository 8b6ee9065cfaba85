// Where packhex puts a listing's bytes: into the output in their order, a
// block a write; or, with --patch, into regions held in memory until the
// whole listing is read and checked, then written at their places into the
// target, which nothing else changes and nothing cuts; or, with --to, into
// the records of an image (image_records.h), Intel HEX's a block a write,
// S-records' held as regions until the end, which sets their address size.
#pragma once

#include "image_records.h"
#include "output_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes for the target at an offset.
struct Region {
  std::uint64_t offset = 0;
  std::string bytes;
};

struct PlacedBytes {
  OutputFile file; // the output, or the target of a patch
  bool patch = false;
  std::uint64_t origin = 0; // patch: the address of the target's offset 0
  // Patch: the target's length, as the regions before extend it; and the
  // regions, in the listing's order.
  std::uint64_t extent = 0;
  std::vector<Region> regions;
  // --to: the records, and (S-records) the regions held at their addresses.
  ImageRecords records;
};

// Opens the target of --patch for writing in place: an existing regular
// file (53 where it is missing), neither the listing, nor "-", nor a file
// that standard error or (unless the screen is free) standard output
// writes into (75). Keeps its length.
void open_patch_target(PlacedBytes &p, const std::string &name,
                       const OpenFile &listing, StandardStreams &streams,
                       bool screen_is_free, FailurePosition where);

// The block of bytes whose first is at `address`: written to the output,
// or held for the patch. Throws std::bad_alloc where it cannot be held.
void place_block(PlacedBytes &p, std::uint64_t address, std::string_view bytes,
                 FailurePosition where);

// Patch: whether a region may start at `address`, at its offset within the
// target as the regions before extend it, or at its end.
bool starts_in_target(const PlacedBytes &p, std::uint64_t address);

// --to: the records that end the image, S-records' data records first,
// written.
void finish_records(PlacedBytes &p, FailurePosition write);

// Patch: writes every region at its offset, in order; gives how many.
std::size_t write_regions(PlacedBytes &p, FailurePosition seek,
                          FailurePosition write);
