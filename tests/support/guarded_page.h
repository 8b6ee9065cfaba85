// A page of memory between two that may not be touched: bytes placed
// against either end make a conversion that reads or writes past them
// fault at once, in every build.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

class GuardedPage {
public:
  GuardedPage() {
    void *map = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::runtime_error("mmap");
    base_ = static_cast<char *>(map);
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + 2 * page_, page_, PROT_NONE);
  }
  GuardedPage(const GuardedPage &) = delete;
  GuardedPage &operator=(const GuardedPage &) = delete;
  ~GuardedPage() { munmap(base_, 3 * page_); }

  // Room for n bytes, against the start of the page or against its end.
  char *at_start() const { return base_ + page_; }
  char *at_end(std::size_t n) const { return base_ + 2 * page_ - n; }
  std::size_t size() const { return page_; }

private:
  std::size_t page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  char *base_ = nullptr;
};
