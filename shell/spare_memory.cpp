// The spare and the new handler that gives it back.
#include "spare_memory.h"

#include <cstdlib>
#include <new>

namespace {

// Room for a std::bad_alloc and a Stop with their headers, many times
// over. It is more than the largest block that glibc keeps for requests of
// its own size alone (1,032 bytes), so that once freed it serves a request
// of any smaller size.
constexpr std::size_t kSpareBytes = 4096;

// The one global besides the signal state: a new handler takes no
// arguments, so the spare it gives back is where it can find it.
void *spare = nullptr;

void give_back_and_throw() {
  give_back_spare_memory();
  throw std::bad_alloc();
}

} // namespace

void give_back_spare_memory() {
  std::free(spare);
  spare = nullptr;
}

bool hold_spare_memory() {
  spare = std::malloc(kSpareBytes);
  if (!spare) return false;
  std::set_new_handler(give_back_and_throw);
  return true;
}
