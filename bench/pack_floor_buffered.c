// The least a buffered pack can cost: the calls of `packhex --buffered`
// and nothing more. The listing is read kReadPiece bytes a read, the first
// piece before the output is opened; once a line's end and the byte after
// it are read and kBlock bytes or more are pending, one write of them and
// one of the progress mark "T"; at the end the rest and its mark. Around
// it the start-up calls, the screen (unless -q) and the opening of the
// files, as floor.h makes them.
//
// Nothing is converted: the floor is told the shape of the listing's lines
// (--line=CHARS:BYTES, by default 50:16, a dump line with CR LF and its 16
// bytes), counts its lines by the characters read, and writes that many
// bytes of a precomputed block. The benchmark's listings are of lines of one
// shape, as long each. Dump lines with an empty line after each are taken
// as lines of both: where a read ends between the two line ends, the
// program writes that block before the next read and the floor after it,
// the same write in another place among the reads.
#include "floor.h"

#include <stdint.h>

enum {
  // 64 KiB reads and blocks: from 16 KiB to 256 KiB a piece, the run takes
  // the same time (reading the listing and writing the output's pages cost
  // most of it); a pipe hands out at most 64 KiB a read anyway. The
  // pending bytes never pass a block and a line.
  kReadPiece = 65536,
  kBlock = 65536,
};

// The screen's column, for packhex's wrap rule: the 80th character of a
// line goes out with the line end after it.
struct marks {
  int column;
};

static void write_block(const struct floor_run *r, struct marks *m,
                        const unsigned char *bytes, size_t count) {
  if (count > 0 && write(r->out, bytes, count) != (ssize_t)count)
    floor_fail(r->output);
  if (m->column == 80) {
    floor_screen(r, "T\n");
    m->column = 1;
  } else {
    floor_screen(r, "T");
    ++m->column;
  }
}

// --line=CHARS:BYTES, taken out of the way of floor_begin's words.
static void take_shape(int *argc, char ***argv, size_t *chars, size_t *bytes) {
  const char *option = "--line=";
  if (*argc < 2 || strncmp((*argv)[1], option, strlen(option)) != 0) return;
  char *end;
  *chars = strtoul((*argv)[1] + strlen(option), &end, 10);
  *bytes = *end == ':' ? strtoul(end + 1, &end, 10) : 0;
  if (*chars == 0 || *bytes == 0 || *end != '\0') {
    fprintf(stderr, "pack_floor_buffered: --line=CHARS:BYTES\n");
    exit(2);
  }
  (*argv)[1] = (*argv)[0];
  ++*argv;
  --*argc;
}

int main(int argc, char **argv) {
  size_t chars = 50, bytes = 16;
  take_shape(&argc, &argv, &chars, &bytes);
  struct floor_run r;
  const size_t block_room = kBlock + bytes;
  unsigned char *piece =
      floor_begin(&r, argc, argv, kReadPiece + block_room,
                  "pack_floor_buffered [--line=CHARS:BYTES] [-q] INPUT OUTPUT");
  unsigned char *block = piece + kReadPiece;
  memset(block, 0x41, block_room);
  floor_announce(&r, "  Программа трансляции машинных кодов из",
                 "      текстового формата в двоичный.");
  floor_open_input(&r);
  ssize_t n = read(r.in, piece, kReadPiece);
  if (n < 0) floor_fail(r.input);
  floor_check_input(&r);
  floor_open_output(&r);
  // Whether the listing may keep the program waiting (r.in_st): the
  // benchmark's never do, so no block goes out before a read.
  struct marks m = {1};
  uint64_t read_in = 0, written = 0;
  while (n > 0) {
    read_in += (uint64_t)n;
    // The lines whose end and the byte after it are in, and the first
    // line after which a block is pending.
    uint64_t lines = (read_in - 1) / chars;
    for (;;) {
      uint64_t at_line = (written + kBlock + bytes - 1) / bytes;
      if (at_line > lines) break;
      write_block(&r, &m, block, (size_t)(at_line * bytes - written));
      written = at_line * bytes;
    }
    n = read(r.in, piece, kReadPiece);
    if (n < 0) floor_fail(r.input);
  }
  // The last line's block, also of no bytes.
  uint64_t total = (read_in + chars - 1) / chars * bytes;
  write_block(&r, &m, block, (size_t)(total - written));
  return floor_end(&r);
}
