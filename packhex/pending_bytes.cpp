// Growing the pending bytes.
#include "pending_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void grow_pending(PendingBytes &p, std::size_t needed) {
  std::size_t capacity = std::max(needed, 2 * p.capacity);
  auto memory =
      std::make_unique_for_overwrite<char[]>(capacity + kPendingAlignment - 1);
  const auto at = reinterpret_cast<std::uintptr_t>(memory.get());
  // Rounds up to a page: an address ending in 010 moves on by FF0, one already at a page by 0.
  char *data = memory.get() + (-at & (kPendingAlignment - 1));
  if (p.size > 0) std::memcpy(data, p.data, p.size);
  // This frees the old block, so the copy comes first.
  p.memory = std::move(memory);
  p.data = data;
  p.capacity = capacity;
}
