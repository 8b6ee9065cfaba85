// The least a pack can cost: read(2) in 128-byte chunks, dump lines parsed
// byte by byte, at a line end once 512 bytes or more wait one write of them
// and one write of the progress mark "T" to standard output, as packhex.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The progress mark; screen errors are ignored, as by packhex.
void mark() {
  ssize_t ignored = write(STDOUT_FILENO, "T", 1);
  (void)ignored;
}
} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_floor INPUT OUTPUT\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  if (in < 0) return perror("input"), 1;
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return perror("output"), 1;
  // Digit values by byte, -1 for every byte that ends a token.
  signed char value_of[256];
  for (int c = 0; c < 256; ++c)
    value_of[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                  : -1);
  unsigned char chunk[128];
  // A dump line adds at most 16 bytes to the 511 that may be pending.
  unsigned char pending[1024];
  size_t count = 0;
  unsigned value = 0;
  bool in_token = false;
  // packhex writes one block at its last line: when the data ends right
  // after the line end of a block, there is no other.
  bool block_at_end = false;
  ssize_t n;
  while ((n = read(in, chunk, sizeof chunk)) > 0) {
    block_at_end = false;
    for (ssize_t i = 0; i < n; ++i) {
      int d = value_of[chunk[i]];
      if (d >= 0) {
        value = value * 16 + static_cast<unsigned>(d);
        in_token = true;
        continue;
      }
      if (in_token && count < sizeof pending)
        pending[count++] = static_cast<unsigned char>(value);
      value = 0;
      in_token = false;
      if (chunk[i] == '\n' && count >= 512) {
        if (write(out, pending, count) != static_cast<ssize_t>(count))
          return perror("write"), 1;
        mark();
        count = 0;
        block_at_end = i == n - 1;
      }
    }
  }
  if (n < 0) return perror("read"), 1;
  if (in_token) pending[count++] = static_cast<unsigned char>(value);
  if (count > 0 && write(out, pending, count) != static_cast<ssize_t>(count))
    return perror("write"), 1;
  if (!block_at_end) mark();
  return close(out) == 0 ? 0 : 1;
}
