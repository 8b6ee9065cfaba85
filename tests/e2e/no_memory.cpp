// Preloaded into a program under test: every allocation fails from the
// moment its main begins, as when the program cannot get the memory it
// needs to start; or, with HEXPAIR_ALLOCATIONS_AFTER_MAIN=N, from the N+1st
// allocation after main begins, as when memory runs out on the way; or,
// with HEXPAIR_BYTES_AFTER_MAIN=N, an allocation fails where the bytes in
// use since main began would pass N, and bytes freed count again, as under
// a limit. What the C++ runtime takes before main (its pool for
// exceptions) still comes, whether the runtime is linked in or shared,
// unless HEXPAIR_NO_EXCEPTION_POOL is set: then an allocation of 64 KiB or
// more before main fails, and only the pool takes as much. Once main has
// returned, allocations go through.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>

extern "C" {

void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *old, std::size_t size);
void __libc_free(void *block);

namespace {

using Main = int (*)(int, char **, char **);
Main program_main = nullptr;
bool main_began = false;
// Once main has returned, what the runtime does on the way out (gcov's
// write-out of its counts, in the coverage build) takes memory freely.
bool main_ended = false;
long allocations_left = 0; // after main begins
bool counts_bytes = false;
long bytes_left = 0; // with HEXPAIR_BYTES_AFTER_MAIN

constexpr std::size_t kPoolSize = 64 * 1024;

int main_that_begins(int argc, char **argv, char **env) {
  if (const char *n = std::getenv("HEXPAIR_ALLOCATIONS_AFTER_MAIN"))
    allocations_left = std::atol(n);
  if (const char *n = std::getenv("HEXPAIR_BYTES_AFTER_MAIN")) {
    counts_bytes = true;
    bytes_left = std::atol(n);
  }
  main_began = true;
  const int status = program_main(argc, argv, env);
  main_ended = true;
  return status;
}

// `more` bytes are asked for besides those already held.
bool fails(std::size_t more) {
  if (main_ended) return false;
  if (!main_began)
    return more >= kPoolSize && std::getenv("HEXPAIR_NO_EXCEPTION_POOL");
  if (counts_bytes) return static_cast<long>(more) > bytes_left;
  return allocations_left-- <= 0;
}

long held(void *block) {
  return main_began && counts_bytes && block
             ? static_cast<long>(malloc_usable_size(block))
             : 0;
}

void *taken(void *block) {
  bytes_left -= held(block);
  return block;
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
  return fails(size) ? none() : taken(__libc_malloc(size));
}
void *calloc(std::size_t count, std::size_t size) {
  return fails(count * size) ? none() : taken(__libc_calloc(count, size));
}
void *realloc(void *old, std::size_t size) {
  long before = held(old);
  std::size_t more = static_cast<long>(size) > before
                         ? size - static_cast<std::size_t>(before)
                         : 0;
  if (fails(more)) return none();
  void *block = __libc_realloc(old, size);
  if (block) bytes_left += before - held(block);
  return block;
}
void free(void *block) {
  bytes_left += held(block);
  __libc_free(block);
}

} // extern "C"
