// Taking lines: the fast ways in their order at each line, the rule for a
// line that none takes, and the address labels checked before either.
#include "take_lines.h"

#include "scanner.h"

namespace {

// The first line's address label is checked where the line has one: its
// first token, after separators, begins with "/". Any other line passes
// without a search for its end.
bool may_have_label(const Lines &rest) {
  for (char ch : rest.text) {
    auto c = static_cast<unsigned char>(ch);
    if (!is_separator(c) || ends_line(c)) return c == '/';
  }
  return false;
}

} // namespace

LinesTaken take_lines(const Lines &lines, PendingBytes &pending,
                      std::size_t block, const LabelCheck &check) {
  const std::span<const FastWay> ways = fast_ways();
  LinesTaken t;
  std::size_t at = 0;
  while (lines.alone ? t.lines == 0 : pending.size < block) {
    const Lines rest{lines.text.substr(at), lines.alone};
    if (check.on && may_have_label(rest)) {
      std::size_t end = line_end_at(rest, 0);
      if (next_line_start(rest, end) == kNoNextLine) break; // the reader's
      std::string_view line = rest.text.substr(0, end);
      t.fault = check_address_label(line, check.first_pending + pending.size);
      if (t.fault) {
        t.fault_line = line;
        break;
      }
    }
    const std::size_t most = pending.size < block ? block - pending.size : 1;
    Taken taken;
    for (FastWay way : ways) {
      taken = way(rest, room_for(pending, way_room(rest.text.size())), most);
      if (taken.lines > 0) break;
    }
    if (taken.lines > 0) {
      pending.size += taken.bytes;
      at += taken.characters;
      t.lines += taken.lines;
      continue;
    }
    std::size_t end = line_end_at(rest, 0);
    std::size_t next = next_line_start(rest, end);
    if (next == kNoNextLine) break; // not whole, or the last: the reader's
    std::string_view line = rest.text.substr(0, end);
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
