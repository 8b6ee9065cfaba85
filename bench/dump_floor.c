// The least a dump can cost: dumphex's calls and nothing more. Per 16-byte
// record one read of 16 bytes (topped up where fewer came, until the end),
// the hex digits, one write of the 48-character line and one of CR LF; the
// last short record filled with 00. Around it the start-up calls, the
// screen (unless -q) and the opening of the files, as floor.h makes them.
#include "floor.h"

enum { kRecord = 16, kLine = 3 * kRecord };

int main(int argc, char **argv) {
  struct floor_run r;
  // The line's blanks are put in once; only its digits change.
  char *line =
      floor_begin(&r, argc, argv, kLine, "dump_floor [-q] INPUT OUTPUT");
  memset(line, ' ', kLine);
  floor_announce(&r, "  Программа трансляции двоичных кодов в",
                 "          текстовый формат.");
  floor_open_input(&r);
  floor_check_input(&r);
  floor_open_output(&r);
  static const char digits[] = "0123456789ABCDEF";
  unsigned char record[kRecord];
  bool ended = false;
  while (!ended) {
    size_t got = 0;
    while (got < kRecord) {
      ssize_t n = read(r.in, record + got, kRecord - got);
      if (n < 0) floor_fail(r.input);
      if (n == 0) {
        ended = true;
        break;
      }
      got += (size_t)n;
    }
    if (got == 0) break;
    memset(record + got, 0, kRecord - got);
    for (size_t i = 0; i < kRecord; ++i) {
      line[3 * i] = digits[record[i] >> 4];
      line[3 * i + 1] = digits[record[i] & 0xF];
    }
    // Short writes do not happen on regular files; a failure ends the run.
    if (write(r.out, line, kLine) != kLine || write(r.out, "\r\n", 2) != 2)
      floor_fail(r.output);
  }
  return floor_end(&r);
}
