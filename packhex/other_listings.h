// Other tools' listings that packhex reads back (--from): xxd's forms,
// plain hex digit pairs (xxd -p, od -An -tx1), and hexdump -C. A line of
// each gives its offset where it has one, a "*" line, or its bytes; the
// offsets are then judged as address labels are (address_regions.h).
#pragma once

#include "listing_line.h"

#include <cstdint>
#include <optional>
#include <string_view>

enum class Dialect { hexpair, xxd, plain, hexdump };

// The dialect of a --from value, or none for another.
std::optional<Dialect> dialect_named(std::string_view name);

// One line of a dialect, read.
struct OtherLine {
  LineFault fault; // the first token that breaks the form
  // A blank line, or one that begins with ";" or "#": passes anywhere.
  bool passes = false;
  // "*": xxd's zero lines, or hexdump's line before repeated, up to the
  // next offset.
  bool star = false;
  std::optional<std::uint64_t> offset; // none over 64 bits
  LineFault offset_token;              // where it stands, for a message
  bool has_offset = false;
  std::size_t bytes = 0; // written at out
};

// Reads the line of the dialect (not hexpair); its bytes go to out, which
// has room for a byte per two characters of the line.
OtherLine read_other_line(Dialect d, std::string_view line, char *out);

// Whether a listing that begins so is UTF-16 text, which no dialect is:
// a mark of either byte order (FF FE, FE FF) at its start, or a NUL after
// (or before) each character of its first line. `start` is the listing's
// first 128 bytes, after a UTF-8 mark, or as many as it has.
bool is_utf16_text(std::string_view start);
