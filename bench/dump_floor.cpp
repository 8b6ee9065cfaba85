// The least a dump can cost: per 16-byte record one pread of 16 bytes, the
// hex formatting, one write of the 48-character line and one of CR LF.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dump_floor INPUT OUTPUT\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0) return perror("input"), 1;
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return perror("output"), 1;
  static const char digits[] = "0123456789ABCDEF";
  unsigned char record[16];
  char line[48];
  long long records = (st.st_size + 15) / 16;
  for (long long r = 0; r < records; ++r) {
    ssize_t n = pread(in, record, 16, r * 16);
    if (n < 0) return perror("pread"), 1;
    std::memset(record + n, 0, 16 - static_cast<size_t>(n));
    for (int i = 0; i < 16; ++i) {
      line[3 * i] = digits[record[i] >> 4];
      line[3 * i + 1] = digits[record[i] & 0xF];
      line[3 * i + 2] = ' ';
    }
    // Short writes do not happen on regular files; a failure ends the run.
    if (write(out, line, 48) != 48 || write(out, "\r\n", 2) != 2)
      return perror("write"), 1;
  }
  return close(out) == 0 ? 0 : 1;
}
