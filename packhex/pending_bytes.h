// The bytes of a listing that wait for the next block write: a simple buffer
// that a line's bytes are written into in place, with room made first for
// the most the line can hold.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct PendingBytes {
  std::unique_ptr<char[]> data;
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
  return p.data.get() + p.size;
}

inline std::string_view pending_view(const PendingBytes &p) {
  return {p.data.get(), p.size};
}
