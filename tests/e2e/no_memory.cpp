// Preloaded into a program under test: every allocation fails from the
// moment its main begins, as when the program cannot get the memory it
// needs to start; or, with HEXPAIR_ALLOCATIONS_AFTER_MAIN=N, from the N+1st
// allocation after main begins, as when memory runs out on the way. What
// the C++ runtime takes before main (its pool for exceptions) still comes,
// whether the runtime is linked in or shared.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>

extern "C" {

void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *old, std::size_t size);

namespace {

using Main = int (*)(int, char **, char **);
Main program_main = nullptr;
bool main_began = false;
long allocations_left = 0; // after main begins

int main_that_begins(int argc, char **argv, char **env) {
  if (const char *n = std::getenv("HEXPAIR_ALLOCATIONS_AFTER_MAIN"))
    allocations_left = std::atol(n);
  main_began = true;
  return program_main(argc, argv, env);
}

bool fails() {
  return main_began && allocations_left-- <= 0;
}

void *none() {
  errno = ENOMEM;
  return nullptr;
}

} // namespace

int __libc_start_main(Main main, int argc, char **argv, void (*init)(),
                      void (*fini)(), void (*rtld_fini)(), void *stack_end) {
  using Start =
      int (*)(Main, int, char **, void (*)(), void (*)(), void (*)(), void *);
  program_main = main;
  auto start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return start(main_that_begins, argc, argv, init, fini, rtld_fini, stack_end);
}

void *malloc(std::size_t size) {
  return fails() ? none() : __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) {
  return fails() ? none() : __libc_calloc(count, size);
}
void *realloc(void *old, std::size_t size) {
  return fails() ? none() : __libc_realloc(old, size);
}

} // extern "C"
