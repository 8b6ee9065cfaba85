// The least a pack can cost: packhex's calls and nothing more. The listing
// is read 128 bytes a read, the first chunk before the output is opened;
// after each line end (once the byte after it is in, which tells whether
// the line was the last) with 512 bytes or more pending, one write of them
// and one of the progress mark "T"; at the end the rest and its mark.
// Between the calls a loop whose state is where it runs: a table look-up a
// byte, and tokens of one or two digits (after leading zeros or none) with
// the separator after them, as in dump lines, taken whole where the chunk
// holds them.
//
// It converts what the benchmark's listings hold, as packhex does: comment
// lines (";" or "#"), a label token ("/...") at the start of a line, hex
// tokens of either case with leading zeros, separated by bytes up to 22h
// ("!" and the quote included), CR LF, lone CR and lone LF line ends, and
// 1Ah as the end of the data. There is no byte-order mark and no error
// report: an invalid token ends the run with status 1, writing nothing
// pending.
#include "floor.h"

#include <stdint.h>

enum { kChunk = 128, kBlock = 512 };

// Kinds of byte: a hex digit's value; kBad for every other token character;
// then the separators and the three bytes that end a line. Token
// characters are exactly the kinds below kSeparator, hex digits those
// below 16.
enum { kBad = 0x100, kSeparator = 0x200, kCR, kLF, kEndMark };

// Per byte its kind, and its value as the first and as the second digit
// of a two-digit token: OR-ed, the token's value, or kBad and more when
// either is no hex digit. One table, so that the loop keeps one address.
static struct {
  unsigned short kind, high, low, unused; // 8 bytes: one scaled index
} table[256];

static void fill_table(void) {
  for (unsigned c = 0; c < 256; ++c) {
    unsigned k = c >= '0' && c <= '9'   ? c - '0'
                 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                 : c >= 'a' && c <= 'f' ? c - 'a' + 10
                 : c == '\r'            ? kCR
                 : c == '\n'            ? kLF
                 : c == 0x1A            ? kEndMark
                 : c <= '"'             ? kSeparator
                                        : kBad;
    table[c].kind = (unsigned short)k;
    table[c].high = (unsigned short)(k < 16 ? k << 4 : kBad);
    table[c].low = (unsigned short)(k < 16 ? k : kBad);
  }
}

// "XX " and "X ", the tokens of dump lines, and such tokens after leading
// zeros, from `at` on while the chunk holds them whole, with their
// separator: up to `stop`, two bytes before the chunk's end.
struct scan {
  const unsigned char *at;
  unsigned char *put;
};

static struct scan take_tokens(const unsigned char *at,
                               const unsigned char *stop, unsigned char *put) {
  do {
    unsigned pair = table[at[0]].high | table[at[1]].low;
    if (pair < kBad && table[at[2]].kind == kSeparator) {
      *put++ = (unsigned char)pair;
      at += 3;
      continue;
    }
    if (table[at[0]].low < kBad && table[at[1]].kind == kSeparator) {
      *put++ = (unsigned char)table[at[0]].low;
      at += 2;
      continue;
    }
    // Leading zeros change no value: passed over, four at a time, then
    // each one before another digit.
    if (at[0] != '0') break;
    const unsigned char *t = at;
    uint32_t four;
    while (t + 4 < stop && (memcpy(&four, t, 4), four == 0x30303030u))
      t += 4;
    while (t[0] == '0' && t + 1 < stop && table[t[1]].kind < 16)
      ++t;
    pair = table[t[0]].high | table[t[1]].low;
    if (pair < kBad && table[t[2]].kind == kSeparator) {
      *put++ = (unsigned char)pair;
      at = t + 3;
    } else if (table[t[0]].low < kBad && table[t[1]].kind == kSeparator) {
      *put++ = (unsigned char)table[t[0]].low;
      at = t + 2;
    } else {
      break;
    }
  } while (at < stop);
  return (struct scan){at, put};
}

// A line's bytes wait whole until its end, from `bytes` up to `put`. Each
// byte of a chunk ends at most one token, so room for a chunk's tokens is
// made once a chunk, not once a token. The pointers live in main's
// registers (nothing takes their address): a byte stored through a pointer
// kept in memory would make the compiler load it again after every byte.
static unsigned char *grown(unsigned char *bytes, size_t room) {
  bytes = realloc(bytes, room);
  if (bytes == NULL) floor_fail("realloc");
  return bytes;
}

// The screen's column, for packhex's wrap rule: the 80th character of a
// line goes out with the line end after it.
static int column = 1;

static void write_block(const struct floor_run *r, const unsigned char *bytes,
                        size_t count) {
  if (count > 0 && write(r->out, bytes, count) != (ssize_t)count)
    floor_fail(r->output);
  if (column == 80) {
    floor_screen(r, "T\n");
    column = 1;
  } else {
    floor_screen(r, "T");
    ++column;
  }
}

static void invalid(void) {
  fprintf(stderr, "pack_floor: invalid token\n");
  exit(1);
}

// Takes the next byte into c and its kind into k, reading a chunk when the
// last is used up; at the physical end, goes to on_end.
#define NEXT(on_end)                                                           \
  do {                                                                         \
    if (at == end) {                                                           \
      ssize_t n_ = read(r.in, chunk, kChunk);                                  \
      if (n_ < 0) floor_fail(r.input);                                         \
      if (n_ == 0) goto on_end;                                                \
      at = chunk;                                                              \
      end = chunk + n_;                                                        \
      if ((size_t)(put - bytes) + kChunk >= room) {                            \
        size_t count_ = (size_t)(put - bytes);                                 \
        bytes = grown(bytes, room *= 2);                                       \
        put = bytes + count_;                                                  \
      }                                                                        \
    }                                                                          \
    c = *at++;                                                                 \
    k = table[c].kind;                                                         \
  } while (0)

#define PUSH(value) (*put++ = (unsigned char)(value))

int main(int argc, char **argv) {
  struct floor_run r;
  size_t room = 4096;
  unsigned char *bytes =
      floor_begin(&r, argc, argv, room, "pack_floor [-q] INPUT OUTPUT");
  unsigned char *put = bytes;
  fill_table();
  floor_announce(&r, "  Программа трансляции машинных кодов из",
                 "      текстового формата в двоичный.");
  floor_open_input(&r);
  unsigned char chunk[kChunk];
  ssize_t first = read(r.in, chunk, kChunk);
  if (first < 0) floor_fail(r.input);
  const unsigned char *at = chunk, *end = chunk + first;
  floor_check_input(&r);
  floor_open_output(&r);
  unsigned c, k;            // the byte taken last and its kind
  unsigned v = 0, over = 0; // the token's value, and all it was, OR-ed
  if (first == 0) goto data_end;
  NEXT(data_end);

line_start: // c: a byte of a line's leading separators or its first token
  if (k == kSeparator) {
    NEXT(data_end);
    goto line_start;
  }
  if (k > kSeparator) goto line_end;
  if (c == ';' || c == '#') goto comment;
  if (c == '/') goto label;
  // A token of one or two digits whose end the chunk holds.
  if (k < 16 && end - at >= 2) {
    unsigned k1 = table[at[0]].kind;
    if (k1 >= kSeparator) {
      PUSH(k);
      goto after_token;
    }
    if (k1 < 16 && table[at[1]].kind >= kSeparator) {
      PUSH(k * 16 + k1);
      ++at;
      goto after_token;
    }
  }
  v = over = k;
token: // kBad makes `over` pass FF, as does a value over FF
  NEXT(token_at_end);
  if (k < kSeparator) {
    v = v * 16 + k;
    over |= v;
    goto token;
  }
  if (over > 0xFF) invalid();
  PUSH(v);
  if (k > kSeparator) goto line_end;
between: // after a separator
  if (end - at >= 3) {
    struct scan done = take_tokens(at, end - 2, put);
    at = done.at;
    put = done.put;
  }
  NEXT(data_end);
  if (k == kSeparator) goto between;
  if (k > kSeparator) goto line_end;
  v = over = k;
  goto token;
after_token: // the byte at `at` ends the token taken
  NEXT(data_end);
  if (k == kSeparator) goto between;
  goto line_end;
label:
  NEXT(data_end);
  if (k < kSeparator) goto label;
  if (k == kSeparator) goto between;
  goto line_end;
comment:
  NEXT(data_end);
  if (k <= kSeparator) goto comment;
line_end: // k: kCR, kLF or kEndMark
  if (k == kEndMark) goto data_end;
  if (k == kCR) {
    NEXT(data_end);
    if (k == kLF) NEXT(data_end); // CR LF is one line end
  } else {
    NEXT(data_end);
  }
  // The byte after the line end is in: the line was not the last.
  if (k == kEndMark) goto data_end;
  if (put - bytes >= kBlock) {
    write_block(&r, bytes, (size_t)(put - bytes));
    put = bytes;
  }
  goto line_start;

token_at_end:
  if (over > 0xFF) invalid();
  PUSH(v);
data_end: // the last line's block, also of no bytes
  write_block(&r, bytes, (size_t)(put - bytes));
  free(bytes);
  return floor_end(&r);
}
