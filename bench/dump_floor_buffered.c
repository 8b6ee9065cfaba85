// The least a buffered dump can cost: the calls of `dumphex --buffered`
// and nothing more. The input is read kReadPiece bytes a read; after each
// read the lines of the whole records it completes go out in one write, the
// bytes of a record that it cuts waiting for the next read; after the read
// that finds the end, the last short record's line, filled with 00, and
// with --addresses the end label, in a write of their own. Around it the
// start-up calls, the signal handlers, the screen (unless -q) and the
// opening of the files, as floor.h makes them; the program's one block of
// memory for a piece and its lines, taken once the files are open.
//
// Nothing is converted: every line written is one precomputed line, as
// long as the program's. With --addresses each line is as long as the
// program's with its label ("/", the address's digits, as many as the
// widest label's where the input is a regular file, four at least, and
// ": "), addresses counted from 0, and the end label ("/", digits, ":");
// with --ascii 20 characters longer (the text, "; |" and "|"), with --lf
// one shorter.
#include "floor.h"

#include <stdint.h>

enum {
  kRecord = 16,
  kTokens = 3 * kRecord,
  kText = 3 + kRecord + 1,
  // 64 KiB reads: from 16 KiB to 128 KiB the run takes the same time
  // (writing the listing's pages costs most of it), from 256 KiB on the
  // pieces no longer stay in the processor's second-level cache and it
  // takes longer. A pipe hands out at most 64 KiB a read anyway.
  kReadPiece = 65536,
  kPieceRecords = kReadPiece / kRecord,
  kLongestLabel = 1 + 16 + 2,
  // The program's room for the lines of a piece: its longest line (with
  // the text column) for each record a piece can complete and one more.
  kProgramLine = kLongestLabel + kTokens + kText + 2,
  kLinesRoom = (kPieceRecords + 2) * kProgramLine,
};

// The digits of every label, at least: those of the widest.
static size_t least_digits = 4;

// The characters of the label of `address`.
static size_t label_length(uint64_t address) {
  size_t digits = least_digits;
  while (digits < 16 && address >> (4 * digits) != 0)
    ++digits;
  return 1 + digits + 2;
}

// What the lines hold: a label, the text, CR LF or LF.
struct shape {
  bool labels, text;
  size_t line_end;
};

// The characters of the lines of `records` records from `address` on. A
// label grows longer once in 64 KiB of addresses at most: the lines of a
// piece whose first and last labels are as long are all as long.
static size_t lines_length(const struct shape *s, uint64_t address,
                           size_t records) {
  bool labels = s->labels;
  size_t unlabelled = (size_t)kTokens + (s->text ? kText : 0) + s->line_end;
  if (!labels) return records * unlabelled;
  if (records == 0) return 0;
  uint64_t last = address + 16 * (uint64_t)(records - 1);
  if (label_length(address) == label_length(last))
    return records * (unlabelled + label_length(address));
  size_t length = 0;
  for (size_t r = 0; r < records; ++r)
    length += unlabelled + label_length(address + 16 * (uint64_t)r);
  return length;
}

int main(int argc, char **argv) {
  struct shape s = {false, false, 2};
  // The options, out of the way of floor_begin's words.
  for (;;) {
    if (argc > 1 && strcmp(argv[1], "--addresses") == 0) {
      s.labels = true;
    } else if (argc > 1 && strcmp(argv[1], "--ascii") == 0) {
      s.text = true;
    } else if (argc > 1 && strcmp(argv[1], "--lf") == 0) {
      s.line_end = 1;
    } else {
      break;
    }
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  struct floor_run r;
  floor_begin(
      &r, argc, argv, kRecord,
      "dump_floor_buffered [--addresses] [--ascii] [--lf] [-q] INPUT OUTPUT");
  floor_announce(&r, "  Программа трансляции двоичных кодов в",
                 "          текстовый формат.");
  floor_open_input(&r);
  floor_check_input(&r);
  floor_open_output(&r);
  // A regular file's size gives the end label's address, the listing's
  // widest: the records' bytes, the last one's filler included.
  if (s.labels && S_ISREG(r.in_st.st_mode)) {
    uint64_t end = ((uint64_t)r.in_st.st_size + 15) / 16 * 16;
    least_digits = label_length(end) - 3;
  }
  unsigned char *piece = malloc(kReadPiece + kRecord + kLinesRoom);
  if (piece == NULL) floor_fail("malloc");
  char *lines = (char *)piece + kReadPiece + kRecord;
  // The precomputed line: the tokens of a record of 00, and CR LF, in as
  // much of the room as the longest write of the shape takes (the program
  // writes no more of it either).
  const size_t longest = (size_t)(s.labels ? kLongestLabel : 0) + kTokens +
                         (size_t)(s.text ? kText : 0) + s.line_end;
  const size_t used = (size_t)(kPieceRecords + 1) * longest;
  // One line made, then copied, doubling: a loop a byte costs as much as
  // the conversion it stands in for.
  for (size_t at = 0; at < kTokens + 2; ++at)
    lines[at] = at == kTokens       ? '\r'
                : at == kTokens + 1 ? '\n'
                : at % 3 == 2       ? ' '
                                    : '0';
  for (size_t made = kTokens + 2; made < used; made *= 2)
    memcpy(lines + made, lines, made < used - made ? made : used - made);
  uint64_t address = 0;
  size_t cut = 0; // bytes of a record cut by the last read
  for (;;) {
    ssize_t n = read(r.in, piece + cut, kReadPiece);
    if (n < 0) floor_fail(r.input);
    if (n == 0) break;
    size_t records = (cut + (size_t)n) / kRecord;
    cut = (cut + (size_t)n) % kRecord;
    size_t length = lines_length(&s, address, records);
    // Short writes do not happen on regular files; a failure ends the run.
    if (length > 0 && write(r.out, lines, length) != (ssize_t)length)
      floor_fail(r.output);
    address += 16 * (uint64_t)records;
    memmove(piece, piece + records * kRecord, cut);
  }
  size_t length = cut > 0 ? lines_length(&s, address, 1) : 0;
  if (s.labels)
    length += label_length(address + (cut > 0 ? 16 : 0)) - 1 + s.line_end;
  if (length > 0 && write(r.out, lines, length) != (ssize_t)length)
    floor_fail(r.output);
  int status = floor_end(&r);
  free(piece);
  return status;
}
