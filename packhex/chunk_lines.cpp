// Lines of a chunk, taken a run at a time.
#include "chunk_lines.h"

#include "dump_shaped_line.h"
#include "listing_line.h"

namespace {

// After a line that the fast conversion did not take, so many lines go by
// the rule alone: a hand-written listing is not tried line by line.
constexpr unsigned kRuleOnlyLines = 64;

bool is_cr_or_lf(unsigned char b) {
  return b == '\r' || b == '\n';
}

} // namespace

std::size_t take_chunk_lines(LineInput &f, PendingBytes &pending,
                             std::size_t block, ChunkGuess &guess,
                             const LabelCheck &check) {
  const unsigned char *chunk = f.chunk.data();
  const std::size_t length = f.chunk_length;
  std::size_t at = f.chunk_position;
  std::size_t taken = 0;
  while (pending.size < block) {
    const char *start = reinterpret_cast<const char *>(chunk) + at;
    long count = kNotTaken;
    // The span as long as the line before: the fast conversion never takes
    // a line end, so where it takes the span and a CR or LF follows, that
    // is the line.
    std::size_t end = at + guess.length;
    if (guess.rule_only == 0 && end + 2 < length && is_cr_or_lf(chunk[end]))
      count =
          dump_shaped_bytes({start, guess.length},
                            room_for(pending, dump_shaped_room(guess.length)));
    if (count == kNotTaken) {
      end = find_line_end(chunk, at, length);
      if (end + 2 >= length || chunk[end] == kEndMark) break;
    }
    // A CR LF is one line end; a further LF ends a line of its own.
    std::size_t next = end + 1 + (chunk[end] == '\r' && chunk[end + 1] == '\n');
    if (chunk[next] == kEndMark) break; // the last line: the loop's
    std::string_view line(start, end - at);
    if (count == kNotTaken && guess.rule_only == 0)
      count = dump_shaped_bytes(
          line, room_for(pending, dump_shaped_room(line.size())));
    if (count != kNotTaken) {
      pending.size += static_cast<std::size_t>(count);
    } else {
      LineFault fault =
          check.on
              ? check_address_label(line, check.first_pending + pending.size)
              : LineFault{};
      if (!fault) fault = take_line_bytes(line, pending);
      if (fault) break; // the loop takes the line again and reports it
      guess.rule_only =
          guess.rule_only == 0 ? kRuleOnlyLines : guess.rule_only - 1;
    }
    guess.length = line.size();
    at = next;
    ++taken;
  }
  f.chunk_position = at;
  return taken;
}
