// Intel HEX read into an image: records 00 (data), 01 (end of file), 02
// (extended segment address: the segment base plus a 16-bit offset that
// wraps within its 64 KiB), 03 (start segment address), 04 (extended
// linear address) and 05 (start linear address), every one checked.
#pragma once

#include "memory_image.h"

#include <optional>
#include <string_view>

// Reads the records of `text` into the image; the fault of the first bad
// record: a start that is not ":", a character that is no hex digit, a
// length the line does not hold, a checksum that does not match, a type of
// none of these, an address past FFFFFFFF, a byte another record gave
// another value, a second start address, a record after the end of file,
// or no end of file. Empty lines pass. Throws std::bad_alloc where the
// image does not fit.
std::optional<RecordFault> read_intel_hex(std::string_view text,
                                          MemoryImage &image);
