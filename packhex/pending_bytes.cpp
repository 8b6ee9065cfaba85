// Growing the pending bytes.
#include "pending_bytes.h"

#include <algorithm>
#include <cstring>

// Moves the pending bytes into a larger buffer; p changes only after the allocation, so a throw
// leaves it intact.
void grow_pending(PendingBytes &p, std::size_t needed) {
  std::size_t capacity = std::max(needed, 2 * p.capacity);
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (p.size > 0) std::memcpy(data.get(), p.data.get(), p.size);
  p.data = std::move(data);
  p.capacity = capacity;
}
