// Taking lines: at each line, its address label judged, then the fast ways
// in their order, then the rule for a line that none takes.
#include "take_lines.h"

#include "image_notes.h"

#include <algorithm>

namespace {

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
  return {rest.text.substr(0, std::max(n, first_next)), false,
          rest.labels_free};
}

// Whether labels are looked at before their lines are taken: every one
// where labels are checked; unchecked, only one that may close up a gap.
bool labels_judged(const Regions *r) {
  return r && (r->checked || r->end_label);
}

bool judged(const Regions *r, std::string_view line) {
  return labels_judged(r) && may_have_label(line);
}

// The lines of another tool's listing, a line at a time by its form, each
// offset judged before the line's bytes are taken.
LinesTaken take_other_lines(const Lines &lines, PendingBytes &pending,
                            std::size_t block, const LabelCheck &check) {
  Regions &r = *check.regions;
  LinesTaken t;
  std::size_t at = 0;
  while (lines.alone ? t.lines == 0
                     : pending.size < block && at < lines.text.size()) {
    const Lines rest{lines.text.substr(at), lines.alone};
    const std::size_t end =
        rest.alone ? rest.text.size() : line_end_at(rest, 0);
    const std::size_t next = next_line_start(rest, end);
    if (next == kNoNextLine) break;
    const std::string_view line = rest.text.substr(0, end);
    char *out = room_for(pending, line.size() / 2 + 1);
    OtherLine o = read_other_line(check.dialect, line, out);
    t.fault = o.fault;
    if (!t.fault && o.has_offset) {
      t.label = judge_offset(r, o.offset, o.offset_token,
                             check.first_pending + pending.size);
      t.fault = t.label.fault;
    }
    if (t.fault || t.label.moves) {
      t.stopped_at = line;
      break;
    }
    if (o.star) {
      r.repeated =
          check.dialect == Dialect::xxd ? std::string(1, '\0') : r.line_before;
    } else if (o.bytes > 0) {
      bytes_came(r);
      r.repeated.clear();
      if (check.dialect == Dialect::hexdump) r.line_before.assign(out, o.bytes);
    }
    pending.size += o.bytes;
    at += next;
    ++t.lines;
  }
  t.characters = at;
  return t;
}

// The lines of a listing of this format. Its one result is built in the
// caller's place: a copy of it would cost a tenth of a chunk's work at the
// default pace.
LinesTaken take_own_lines(const Lines &lines, PendingBytes &pending,
                          std::size_t block, const LabelCheck &check) {
  const std::span<const FastWay> ways = fast_ways();
  Regions *const regions = check.regions;
  // No label is judged until a line of no byte, which ends a run, sets
  // end_label.
  bool labels_free = !labels_judged(regions);
  LinesTaken t;
  std::size_t at = 0;
  while (lines.alone ? t.lines == 0
                     : pending.size < block && at < lines.text.size()) {
    const Lines rest{lines.text.substr(at), lines.alone, labels_free};
    // The first line, found once: the run stops at one that is not whole.
    const std::size_t end =
        rest.alone ? rest.text.size() : line_end_at(rest, 0);
    const std::size_t next = next_line_start(rest, end);
    if (next == kNoNextLine) break;
    const std::string_view line = rest.text.substr(0, end);
    const bool judged_here = judged(regions, line);
    if (judged_here) {
      t.label = judge_label(*regions, line, check.first_pending + pending.size);
      t.fault = t.label.fault;
      if (t.fault || t.label.moves || t.label.closed_gap) {
        t.stopped_at = line;
        break;
      }
    }
    const std::size_t before = pending.size;
    std::size_t taken_lines = 0, length = next;
    // An empty line alone has no first byte: the rule takes it.
    if (!rest.text.empty()) {
      const auto first = static_cast<unsigned char>(rest.text[0]);
      const std::size_t most = pending.size < block ? block - pending.size : 1;
      const Lines offered = within_room(rest, next, pending);
      char *out = room_for(pending, way_room(offered.text.size()));
      for (const FastWay &way : ways) {
        if (!may_begin(way, first)) continue;
        Taken taken = way.take(offered, end, out, most);
        if (taken.lines == 0) continue;
        pending.size += taken.bytes;
        taken_lines = taken.lines;
        length = taken.characters;
        break;
      }
    }
    if (taken_lines == 0) {
      // No fast way takes a line that begins with ";": a note comes here.
      if (check.notes && is_image_note(line)) {
        at += length;
        ++t.lines;
        t.note = line;
        break;
      }
      t.fault = line_bytes_by_rule(line, pending);
      if (t.fault) {
        t.stopped_at = line;
        break;
      }
      taken_lines = 1;
    }
    at += length;
    t.lines += taken_lines;
    // A byte goes on in a region; a line of an address label and no byte
    // ends it. Such a line is a run of its own: no way takes it after
    // another line.
    if (regions) {
      if (pending.size > before) {
        bytes_came(*regions);
      } else if (may_have_label(line)) {
        std::optional<std::uint64_t> label =
            judged_here ? t.label.address : line_label_address(line);
        if (label) {
          region_ended_at(*regions, *label);
          labels_free = false;
        }
      }
    }
  }
  t.characters = at;
  return t;
}

} // namespace

LinesTaken take_lines(const Lines &lines, PendingBytes &pending,
                      std::size_t block, const LabelCheck &check) {
  return check.dialect == Dialect::hexpair
             ? take_own_lines(lines, pending, block, check)
             : take_other_lines(lines, pending, block, check);
}
