// Lines of a chunk, taken a run at a time.
#include "chunk_lines.h"

#include "column_line.h"
#include "dump_shaped_line.h"
#include "listing_line.h"

namespace {

// After a line that the fast conversion did not take, so many lines go by
// the rule alone: a hand-written listing is not tried line by line.
constexpr unsigned kRuleOnlyLines = 64;

bool is_cr_or_lf(unsigned char b) {
  return b == '\r' || b == '\n';
}

// Whether a CR LF stands at `at`, the one line end of two bytes.
bool cr_lf_at(const unsigned char *at) {
  return (at[0] == '\r') & (at[1] == '\n');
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
    // The line as long as the one before, first: the fast conversion never
    // takes a line end, so where it takes the span and a CR or LF follows,
    // that is the line, found without a search for its end.
    std::size_t end = at + guess.length;
    if (end + 2 < length) {
      if (guess.rule_only == 0 && is_cr_or_lf(chunk[end]))
        count = shaped_bytes(chunk, at, end, pending);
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
      guess.rule_only =
          guess.rule_only == 0 ? kRuleOnlyLines : guess.rule_only - 1;
    }
    guess.length = end - at;
    at = next;
    ++taken;
  }
  f.chunk_position = at;
  return taken;
}
