// Lines of a chunk, taken a run at a time.
#include "chunk_lines.h"

#include "column_line.h"
#include "dump_shaped_line.h"
#include "listing_line.h"
#include "scanner.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// After a line that the fast conversion did not take, so many lines go
// without it: a hand-written listing is not tried line by line.
constexpr unsigned kRuleOnlyLines = 64;

bool is_cr_or_lf(unsigned char b) {
  return b == '\r' || b == '\n';
}

// Whether a CR LF stands at `at`, the one line end of two bytes.
bool cr_lf_at(const unsigned char *at) {
  return (at[0] == '\r') & (at[1] == '\n');
}

// The hex tokens of a found line (it holds no line end) when each may have
// leading zeros and has at most two digits after them, and one separator
// follows each but perhaps the last, as hand-written listings of 000000AB
// or 0041 have them (tried on lines that begin with a zero): their values at
// out, which has room for a byte per two characters, and their count; kNotTaken
// for any other line. Such a line holds no comment mark, label or value over
// FF, so for every line it takes this gives what take_line_bytes gives.
long padded_bytes(const unsigned char *at, std::size_t n, char *out) {
  const unsigned char *const end = at + n;
  long count = 0;
  while (at != end) {
    const unsigned char *token = at;
    // Leading zeros, eight at a time where the line holds eight more.
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kZeros = 0x3030303030303030;
      for (std::uint64_t word; *at == '0' && end - at >= 8; at += 8) {
        std::memcpy(&word, at, 8);
        if (std::uint64_t other = word ^ kZeros) {
          at += std::countr_zero(other) / 8;
          break;
        }
      }
    }
    while (at != end && *at == '0')
      ++at;
    // Then two digits or one, or none after zeros, and the separator.
    const std::ptrdiff_t left = end - at;
    int high = left > 0 ? kColumnDigit[at[0]] : kNotColumnDigit;
    int low = left > 1 ? kColumnDigit[at[1]] : kNotColumnDigit;
    int value;
    if ((high | low) >= 0) {
      value = high * 16 + low;
      at += 2;
    } else if (high >= 0) {
      value = high;
      at += 1;
    } else if (at != token) {
      value = 0; // zeros alone
    } else {
      return kNotTaken; // no token where one must begin
    }
    out[count++] = static_cast<char>(value);
    if (at == end) break;
    // A third digit is a value over FF, the rule's to report.
    if (!is_separator(*at++)) return kNotTaken;
  }
  return count;
}

// The same for a line whose tokens are all as wide as the first, leading
// zeros and two digits each (0041, 000000AB), taken a fixed stride apart
// so that no load waits on the token before; kNotTaken for any other line.
long fixed_width_bytes(const unsigned char *at, std::size_t n, char *out) {
  std::size_t width = 0;
  while (width < n && !is_separator(at[width]))
    ++width;
  if (width < 3 || width > 10) return kNotTaken; // zeros: one to eight
  const std::size_t stride = width + 1, zeros = width - 2;
  const std::size_t count = (n + 1) / stride;
  if (count * stride != n && count * stride != n + 1) return kNotTaken;
  const std::uint64_t mask = ~std::uint64_t{0} >> (64 - 8 * zeros);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char *token = at + i * stride;
    // Eight bytes hold the zeros where the line holds eight more.
    if (token + 8 <= at + n) {
      std::uint64_t word;
      std::memcpy(&word, token, 8);
      if (((word ^ 0x3030303030303030) & mask) != 0 ||
          std::endian::native != std::endian::little)
        for (std::size_t z = 0; z < zeros; ++z)
          if (token[z] != '0') return kNotTaken;
    } else {
      for (std::size_t z = 0; z < zeros; ++z)
        if (token[z] != '0') return kNotTaken;
    }
    int value =
        kColumnDigit[token[zeros]] * 16 + kColumnDigit[token[zeros + 1]];
    bool separated = i + 1 == count && count * stride != n
                         ? true
                         : is_separator(token[width]);
    if (value < 0 || !separated) return kNotTaken;
    out[i] = static_cast<char>(value);
  }
  return static_cast<long>(count);
}

// The bytes of the line [at, end) by the fast conversion, or kNotTaken.
long shaped_bytes(const unsigned char *chunk, std::size_t at, std::size_t end,
                  PendingBytes &pending) {
  std::size_t n = end - at;
  return dump_shaped_bytes({reinterpret_cast<const char *>(chunk) + at, n},
                           room_for(pending, dump_shaped_room(n)));
}

} // namespace

std::size_t take_column_lines(LineInput &f, PendingBytes &pending,
                              std::size_t block) {
  const unsigned char *chunk = f.chunk.data();
  const std::size_t length = f.chunk_length;
  std::size_t at = f.chunk_position;
  if (pending.size >= block || at + 4 >= length) return 0;
  // The lines are a fixed stride apart, so that no load waits for the
  // line before.
  const bool cr_lf = cr_lf_at(chunk + at + 2);
  const std::size_t stride = cr_lf ? 4 : 3;
  const std::size_t most = block - pending.size;
  char *out = room_for(pending, most);
  std::size_t count = 0;
  for (; count < most && at + 4 < length; at += stride) {
    const unsigned char *line = chunk + at;
    int value = kColumnDigit[line[0]] * 16 + kColumnDigit[line[1]];
    bool ends = cr_lf ? cr_lf_at(line + 2)
                      : is_cr_or_lf(line[2]) && !cr_lf_at(line + 2);
    if (value < 0 || !ends || line[stride] == kEndMark) break;
    out[count++] = static_cast<char>(value);
  }
  pending.size += count;
  f.chunk_position = at;
  return count;
}

std::size_t take_chunk_lines(LineInput &f, PendingBytes &pending,
                             std::size_t block, ChunkGuess &guess,
                             const LabelCheck &check) {
  const unsigned char *chunk = f.chunk.data();
  const std::size_t length = f.chunk_length;
  std::size_t at = f.chunk_position;
  std::size_t taken = 0;
  while (pending.size < block) {
    if (guess.length == 2) {
      f.chunk_position = at;
      taken += take_column_lines(f, pending, block);
      at = f.chunk_position;
      if (pending.size >= block) break;
    }
    long count = kNotTaken;
    // The line as long as the one before, or the one before that, first:
    // the fast conversion never takes a line end, so where it takes the
    // span and a CR or LF follows, that is the line, found without a
    // search for its end.
    std::size_t end = 0;
    for (std::size_t tried : {guess.length, guess.before}) {
      end = at + tried;
      if (guess.rule_only == 0 && end + 2 < length && is_cr_or_lf(chunk[end]))
        count = shaped_bytes(chunk, at, end, pending);
      if (count != kNotTaken || guess.before == guess.length) break;
    }
    if (count == kNotTaken) {
      end = find_line_end(chunk, at, length);
      if (end + 2 >= length || chunk[end] == kEndMark) break;
    }
    // A CR LF is one line end; a further LF ends a line of its own.
    std::size_t next = end + 1 + (chunk[end] == '\r' && chunk[end + 1] == '\n');
    if (chunk[next] == kEndMark) break; // the last line: the loop's
    if (count == kNotTaken && guess.rule_only == 0)
      count = shaped_bytes(chunk, at, end, pending);
    if (count == kNotTaken) {
      // Not dump-shaped: the lines that follow are likely not either.
      guess.rule_only =
          guess.rule_only == 0 ? kRuleOnlyLines : guess.rule_only - 1;
      if (chunk[at] == '0') { // else the rule's own loops are faster
        char *out = room_for(pending, (end - at + 1) / 2);
        count = fixed_width_bytes(chunk + at, end - at, out);
        if (count == kNotTaken) count = padded_bytes(chunk + at, end - at, out);
      }
    }
    if (count != kNotTaken) {
      pending.size += static_cast<std::size_t>(count);
    } else {
      std::string_view line(reinterpret_cast<const char *>(chunk) + at,
                            end - at);
      LineFault fault =
          check.on
              ? check_address_label(line, check.first_pending + pending.size)
              : LineFault{};
      if (!fault) fault = take_line_bytes(line, pending);
      if (fault) break; // the loop takes the line again and reports it
    }
    guess.before = guess.length;
    guess.length = end - at;
    at = next;
    ++taken;
  }
  f.chunk_position = at;
  return taken;
}
