// Preloaded into a program under test: every operator new fails, as when
// the program cannot get the memory it needs to start.
#include <cstddef>
#include <new>

void *operator new(std::size_t) {
  throw std::bad_alloc();
}
void *operator new[](std::size_t) {
  throw std::bad_alloc();
}
