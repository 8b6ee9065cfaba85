// Placing bytes: a write of each block in order, or regions held and
// written at their offsets once the listing has been read whole.
#include "placed_bytes.h"

#include "stream_files.h"
#include "write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const OpenFile &f, const char *reason,
                         FailurePosition where) {
  raise_error(ErrorCode::access_refused, where, f.name, reason);
}

} // namespace

void open_patch_target(PlacedBytes &p, const std::string &name,
                       const OpenFile &listing, StandardStreams &streams,
                       bool screen_is_free, FailurePosition where) {
  OpenFile &f = p.file.file;
  f.name = name;
  if (names_standard_stream(name))
    refuse(f, "a patch is written into a file, not standard output", where);
  // A look by name first, so that a FIFO without a reader, whose open
  // fails, is refused as what it is; the file as opened is looked at again.
  struct stat named {};
  if (stat(name.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
    refuse(f, "the target of a patch is not a regular file", where);
  // The target is never created, and never cut.
  open_named(f, name, O_WRONLY | O_NONBLOCK, STDOUT_FILENO, where);
  const struct stat &target = f.st;
  if (!S_ISREG(target.st_mode))
    refuse(f, "the target of a patch is not a regular file", where);
  if (same_file(listing.st, target))
    refuse(f, "the output names the input file", where);
  if (!screen_is_free && stream_holds(streams, STDOUT_FILENO, target))
    refuse(f, "standard output is the output file", where);
  if (stream_holds(streams, STDERR_FILENO, target))
    refuse(f, "standard error is the output file", where);
  p.patch = true;
  p.extent = static_cast<std::uint64_t>(target.st_size);
}

namespace {

void write_records(PlacedBytes &p, FailurePosition where) {
  if (p.records.used > 0) write_text(p.file, records_text(p.records), where);
  p.records.used = 0;
}

// Bytes held at their place: a region goes on where the last one ends.
void hold(PlacedBytes &p, std::uint64_t offset, std::string_view bytes) {
  if (p.regions.empty() ||
      p.regions.back().offset + p.regions.back().bytes.size() != offset)
    p.regions.push_back({offset, {}});
  p.regions.back().bytes.append(bytes);
}

} // namespace

void place_block(PlacedBytes &p, std::uint64_t address, std::string_view bytes,
                 FailurePosition where) {
  if (p.records.format == ImageFormat::ihex) {
    put_image_bytes(p.records, address, bytes);
    write_records(p, where);
    return;
  }
  if (p.records.format == ImageFormat::srec) {
    if (!bytes.empty()) hold(p, address, bytes);
    return;
  }
  if (!p.patch) {
    if (!bytes.empty()) write_text(p.file, bytes, where);
    return;
  }
  if (bytes.empty()) return;
  const std::uint64_t offset = address - p.origin;
  hold(p, offset, bytes);
  if (offset + bytes.size() > p.extent) p.extent = offset + bytes.size();
}

void finish_records(PlacedBytes &p, FailurePosition write) {
  ImageRecords &r = p.records;
  if (r.format == ImageFormat::srec) {
    std::optional<std::uint64_t> highest;
    if (!p.regions.empty())
      highest = p.regions.back().offset + p.regions.back().bytes.size() - 1;
    begin_srec(r, srec_address_bytes(highest, r.start));
    // The records of each region a piece at a time, so that the text
    // written at once stays small.
    constexpr std::size_t kPiece = 65536;
    for (Region &region : p.regions) {
      std::string_view bytes = region.bytes;
      for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        put_image_bytes(r, region.offset + at, bytes.substr(at, kPiece));
        write_records(p, write);
      }
      std::string().swap(region.bytes);
    }
    end_srec(r);
  } else {
    end_ihex(r);
  }
  write_records(p, write);
}

bool starts_in_target(const PlacedBytes &p, std::uint64_t address) {
  return address - p.origin <= p.extent && address >= p.origin;
}

std::size_t write_regions(PlacedBytes &p, FailurePosition seek,
                          FailurePosition write) {
  for (const Region &r : p.regions) {
    if (lseek(p.file.file.fd, static_cast<off_t>(r.offset), SEEK_SET) < 0)
      fail(errno, p.file.file, seek);
    write_text(p.file, r.bytes, write);
  }
  return p.regions.size();
}
