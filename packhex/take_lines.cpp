// Taking lines: at each line, its address label checked, then the fast ways
// in their order, then the rule for a line that none takes.
#include "take_lines.h"

#include "scanner.h"

#include <algorithm>

namespace {

// The line's address label is checked where it has one: its first token
// begins with "/".
bool may_have_label(std::string_view line) {
  for (char ch : line)
    if (!is_separator(static_cast<unsigned char>(ch))) return ch == '/';
  return false;
}

// The lines from the first one on that the room after the pending bytes
// holds the bytes of, as a way may write them: all of them where it holds
// them, else as many as it does, the first one at least, and never a text
// that ends with a CR, the first half of a CR LF.
Lines within_room(const Lines &rest, std::size_t first_next,
                  const PendingBytes &pending) {
  const std::size_t room = pending.capacity - pending.size;
  if (rest.alone || way_room(rest.text.size()) <= room) return rest;
  std::size_t fits = room > way_room(0) ? 2 * (room - way_room(0)) - 1 : 0;
  std::size_t n = std::max(fits, first_next);
  if (n < rest.text.size() && rest.text[n - 1] == '\r') --n;
  return {rest.text.substr(0, std::max(n, first_next)), false};
}

} // namespace

LinesTaken take_lines(const Lines &lines, PendingBytes &pending,
                      std::size_t block, const LabelCheck &check) {
  const std::span<const FastWay> ways = fast_ways();
  LinesTaken t;
  std::size_t at = 0;
  while (lines.alone ? t.lines == 0
                     : pending.size < block && at < lines.text.size()) {
    const Lines rest{lines.text.substr(at), lines.alone};
    // The first line, found once: the run stops at one that is not whole.
    const std::size_t end =
        rest.alone ? rest.text.size() : line_end_at(rest, 0);
    const std::size_t next = next_line_start(rest, end);
    if (next == kNoNextLine) break;
    const std::string_view line = rest.text.substr(0, end);
    if (check.on && may_have_label(line)) {
      t.fault = check_address_label(line, check.first_pending + pending.size);
      if (t.fault) {
        t.fault_line = line;
        break;
      }
    }
    // An empty line alone has no first byte: the rule takes it.
    if (!rest.text.empty()) {
      const auto first = static_cast<unsigned char>(rest.text[0]);
      const std::size_t most = pending.size < block ? block - pending.size : 1;
      const Lines offered = within_room(rest, next, pending);
      char *out = room_for(pending, way_room(offered.text.size()));
      Taken taken;
      for (const FastWay &way : ways)
        if (may_begin(way, first) &&
            (taken = way.take(offered, end, out, most)).lines > 0)
          break;
      if (taken.lines > 0) {
        pending.size += taken.bytes;
        at += taken.characters;
        t.lines += taken.lines;
        continue;
      }
    }
    t.fault = line_bytes_by_rule(line, pending);
    if (t.fault) {
      t.fault_line = line;
      break;
    }
    at += next;
    ++t.lines;
  }
  t.characters = at;
  return t;
}
