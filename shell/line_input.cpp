// Line reading in chunks.
#include "line_input.h"

#include "retry.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

// Reads more into the rest of the chunk, as a FIFO may hand out a few bytes
// at a time; false when no more came. The end is left for peek_byte to
// meet, after the bytes that the chunk still holds.
bool top_up_chunk(LineInput &f, FailurePosition where) {
  ssize_t n = retry_interrupted([&] {
    return read(f.file.fd, f.chunk.data() + f.chunk_length,
                f.chunk.size() - f.chunk_length);
  });
  if (n < 0) fail(errno, f.file, where);
  f.chunk_length += static_cast<std::size_t>(n);
  return n > 0;
}

// The next chunk in place of the one handed out.
void refill_chunk(LineInput &f, FailurePosition where) {
  f.chunk_length = 0;
  f.chunk_position = 0;
  if (!top_up_chunk(f, where)) f.data_ended = true;
}

// The next byte of the data without taking it, or -1 when none is left.
int peek_byte(LineInput &f, FailurePosition where) {
  if (f.chunk_position == f.chunk_length) {
    if (f.data_ended) return -1;
    refill_chunk(f, where);
    if (f.data_ended) return -1;
  }
  unsigned char b = f.chunk[f.chunk_position];
  if (b == kEndMark) {
    f.data_ended = true;
    return -1;
  }
  return b;
}

// Takes the line end found at `end` when it and the byte after it lie in
// the chunk, so that the end-of-input test that follows reads no new chunk
// over the line; false, with nothing taken, when they do not.
bool take_end_in_chunk(LineInput &f, std::size_t end) {
  if (end == f.chunk_length) return false;
  unsigned char b = f.chunk[end];
  if (b == kEndMark) {
    f.chunk_position = end; // where peek_byte finds the end again
    f.data_ended = true;
    return true;
  }
  std::size_t after = end + 1;
  if (b == '\r' && after < f.chunk_length && f.chunk[after] == '\n') ++after;
  if (after == f.chunk_length) return false;
  f.chunk_position = after;
  return true;
}

// Appends the bytes up to the next CR, LF or end mark in the current chunk.
void take_plain_bytes(LineInput &f, std::string &line) {
  const unsigned char *bytes = f.chunk.data();
  std::size_t start = f.chunk_position;
  std::size_t end = find_line_end(bytes, start, f.chunk_length);
  line.append(reinterpret_cast<const char *>(bytes) + start, end - start);
  f.chunk_position = end;
}

} // namespace

void open_for_line_reading(LineInput &f, const std::string &name,
                           FailurePosition where, std::size_t chunk_size) {
  if (chunk_size != f.chunk.size()) {
    // One byte more, as the record's chunk has the fields after it: a full
    // chunk's line end is looked for at its end, and the byte there read.
    f.large_chunk =
        std::make_unique_for_overwrite<unsigned char[]>(chunk_size + 1);
    f.large_chunk[chunk_size] = 0;
    f.chunk = {f.large_chunk.get(), chunk_size};
  }
  open_named(f.file, name, O_RDONLY, STDIN_FILENO, where);
  refill_chunk(f, where);
}

void skip_byte_order_mark(LineInput &f, FailurePosition where) {
  static constexpr std::array<unsigned char, 3> kMark = {0xEF, 0xBB, 0xBF};
  auto chunk_begins_mark = [&f] {
    std::size_t n = std::min(f.chunk_length, kMark.size());
    return std::equal(f.chunk.begin(), f.chunk.begin() + static_cast<long>(n),
                      kMark.begin());
  };
  while (f.chunk_length < kMark.size() && !f.data_ended && chunk_begins_mark())
    if (!top_up_chunk(f, where)) break;
  if (f.chunk_length >= kMark.size() && chunk_begins_mark())
    f.chunk_position = kMark.size();
}

std::string_view read_line(LineInput &f, std::string &buffer,
                           FailurePosition where) {
  // A line whose end lies in the chunk, and the byte after it, is a view
  // into it.
  const char *chunk = reinterpret_cast<const char *>(f.chunk.data());
  std::size_t start = f.chunk_position;
  std::size_t end = find_line_end(f.chunk.data(), start, f.chunk_length);
  if (take_end_in_chunk(f, end)) return {chunk + start, end - start};
  try {
    // The others are gathered, a chunk at a time, up to the byte that ends
    // the line.
    buffer.assign(chunk + start, end - start);
    f.chunk_position = end;
    int b;
    while ((b = peek_byte(f, where)) >= 0 && b != '\r' && b != '\n')
      take_plain_bytes(f, buffer);
    if (b < 0) return buffer; // the last line, without a line end
    ++f.chunk_position;
    // A CR LF is one line end; a further LF ends a line of its own.
    if (b == '\r' && peek_byte(f, where) == '\n') ++f.chunk_position;
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, where, f.file.name, kOutOfMemory);
  }
  return buffer;
}

bool end_of_input_after_chunk(LineInput &f, FailurePosition where) {
  return peek_byte(f, where) < 0;
}
