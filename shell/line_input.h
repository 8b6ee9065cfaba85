// packhex's way of reading: the listing line by line, fetched in chunks of
// 128 bytes. A line ends at CR LF, at a lone CR or at a lone LF; the end
// mark 1Ah ends the data; a byte-order mark at the very start is skipped.
#pragma once

#include "file_access.h"
#include "line_end_search.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// A listing is fetched 128 bytes a read, the record of the DOS text-file
// reader the format comes from: the reads a run makes are part of what the
// programs promise (the fault tests and the benchmark floors count them).
constexpr std::size_t kReadChunkSize = 128;

struct LineInput {
  OpenFile file;
  // The chunk fetched last and the next byte to hand out.
  std::array<unsigned char, kReadChunkSize> chunk{};
  std::size_t chunk_length = 0;
  std::size_t chunk_position = 0;
  bool data_ended = false; // end mark or physical end met
};

// Opens the name (or standard input, for "-") and fetches the first chunk
// at once; a FIFO waits here for its writer.
void open_for_line_reading(LineInput &f, const std::string &name,
                           FailurePosition where);
// Skips a byte-order mark (EF BB BF) at the very start of the data, as an
// editor saving "UTF-8 with BOM" puts it there.
void skip_byte_order_mark(LineInput &f, FailurePosition where);

// The next line, without its line end. Callers make the end-of-input test
// first: there must be a line left. The line is a view into the chunk when
// it lies whole in it, its end and the byte after that included, else into
// `buffer`, where it was gathered. The view holds until the next read_line
// on f, across end-of-input tests.
std::string_view read_line(LineInput &f, std::string &buffer,
                           FailurePosition where);
bool end_of_input(LineInput &f, FailurePosition where);
