// packhex's way of reading: the listing line by line, fetched in chunks of
// 128 bytes (64 KiB with --buffered). A line ends at CR LF, at a lone CR or at
// a lone LF; the end mark 1Ah ends the data; a byte-order mark at the very
// start is skipped.
#pragma once

#include "file_access.h"
#include "line_end_search.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// A listing is fetched 128 bytes a read, the record of the DOS text-file
// reader the format comes from: the reads a run makes are part of what the
// programs promise (the fault tests and the benchmark floors count them).
constexpr std::size_t kReadChunkSize = 128;

struct LineInput {
  OpenFile file;
  // The chunk fetched last and the next byte to hand out: the record's 128
  // bytes, or a larger room that open_for_line_reading was asked for.
  std::array<unsigned char, kReadChunkSize> record_chunk{};
  std::unique_ptr<unsigned char[]> large_chunk;
  std::span<unsigned char> chunk{record_chunk};
  std::size_t chunk_length = 0;
  std::size_t chunk_position = 0;
  bool data_ended = false; // end mark or physical end met
};

// Opens the name (or standard input, for "-") and fetches the first chunk
// at once; a FIFO waits here for its writer. Chunks are of chunk_size bytes
// (packhex --buffered reads larger ones), taken before the open.
void open_for_line_reading(LineInput &f, const std::string &name,
                           FailurePosition where,
                           std::size_t chunk_size = kReadChunkSize);
// Skips a byte-order mark (EF BB BF) at the very start of the data, as an
// editor saving "UTF-8 with BOM" puts it there.
void skip_byte_order_mark(LineInput &f, FailurePosition where);

// The next line, without its line end. Callers make the end-of-input test
// first: there must be a line left. The line is a view into the chunk when
// it lies whole in it, its end and the byte after it included, else into
// `buffer`, where it was gathered. The view holds until the next line is
// taken from f, across end-of-input tests. It may read, and so wait on a
// FIFO or a terminal.
std::string_view read_line(LineInput &f, std::string &buffer,
                           FailurePosition where);

// The part of the end-of-input tests below that the chunk does not tell:
// it may read the next chunk, or meet the end mark.
bool end_of_input_after_chunk(LineInput &f, FailurePosition where);

// True when no line is left: the data have ended, or the end mark comes.
inline bool end_of_input(LineInput &f, FailurePosition where) {
  if (f.chunk_position < f.chunk_length &&
      f.chunk[f.chunk_position] != kEndMark) [[likely]]
    return false;
  return end_of_input_after_chunk(f, where);
}

// The end of the text from the chunk's position whose lines may be taken
// as they stand: all of the chunk but a CR at its very end, which may be
// the first half of a CR LF.
inline std::size_t chunk_text_end(const LineInput &f) {
  std::size_t end = f.chunk_length;
  return end > f.chunk_position && f.chunk[end - 1] == '\r' ? end - 1 : end;
}

// True when the next line, with its line end, is not all in the chunk: the
// reading of it will read, and may wait on a FIFO or a terminal.
inline bool line_needs_read(const LineInput &f) {
  std::size_t end =
      find_line_end(f.chunk.data(), f.chunk_position, f.chunk_length);
  if (end == f.chunk_length) return !f.data_ended;
  // A CR at the chunk's end may have its LF in the next chunk.
  return f.chunk[end] == '\r' && end + 1 == f.chunk_length && !f.data_ended;
}

// True when the end-of-input test will read, and may wait.
inline bool end_test_needs_read(const LineInput &f) {
  return f.chunk_position == f.chunk_length && !f.data_ended;
}
