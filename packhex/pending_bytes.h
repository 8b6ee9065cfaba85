// The bytes of a listing that wait for the next block write: a simple buffer
// that a line's bytes are written into in place, with room made first for
// the most the line can hold.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// The bytes start at a page: a block goes from them to write(2), whose copy
// into the file's pages (each at a page) ran at half speed where they
// started just below a page's end, each load then waiting on the store
// just before it, whose address has the same low twelve bits. The memory
// is taken with new[] all the same, a page more than the room, so that
// every allocation of the program is one of malloc's.
constexpr std::size_t kPendingAlignment = 4096;

struct PendingBytes {
  std::unique_ptr<char[]> memory;
  char *data = nullptr; // the first page boundary in memory
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// Makes the buffer hold at least `needed` bytes, doubling it at least;
// throws std::bad_alloc when memory runs out.
void grow_pending(PendingBytes &p, std::size_t needed);

// Room for n more bytes after the pending ones; it may move the buffer.
inline char *room_for(PendingBytes &p, std::size_t n) {
  if (p.capacity - p.size < n) [[unlikely]]
    grow_pending(p, p.size + n);
  return p.data + p.size;
}

inline std::string_view pending_view(const PendingBytes &p) {
  return {p.data, p.size};
}
