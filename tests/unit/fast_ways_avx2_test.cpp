// The fast ways of AVX2 held to the rule. On runs of lines of each shape
// (each line end, empty lines between, a separator after the last token
// or none), from every alignment, and with every byte value at every place
// of their first two periods: each way takes only whole lines, gives for
// them the bytes the rule gives line by line, takes no line once `most`
// bytes are written, and reads nothing past its text nor writes past its
// room; on an unbroken run it takes every line it may.
#include "cpu_check.h"
#include "fast_ways.h"
#include "fast_ways_avx2.h"
#include "guarded_page.h"
#include "line_end_search.h"
#include "listing_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

#ifdef __SSE2__

// A way of AVX2 as the list has it, with the classes of first bytes it is
// given.
const FastWay &listed(TakeLines take) {
  for (const FastWay &way : fast_ways_avx2())
    if (way.take == take) return way;
  throw std::logic_error("a way of AVX2 not in the list");
}

bool ends_a_line(char c) {
  return ends_line(static_cast<unsigned char>(c));
}

// The lines of a text as the reader cuts them and the rule's bytes of each
// (none for an invalid one), up to the first line that is not whole.
struct RuleLine {
  std::size_t start, next; // next: where the line after it starts
  std::optional<std::string> bytes;
};
std::vector<RuleLine> rule_lines(std::string_view text, bool alone,
                                 std::size_t up_to = std::string_view::npos) {
  std::vector<RuleLine> lines;
  for (std::size_t at = 0; at < text.size() && at < up_to;) {
    std::size_t end = alone ? text.size() : at;
    while (end < text.size() && !ends_a_line(text[end]))
      ++end;
    std::size_t next = end;
    if (!alone) {
      if (end == text.size() || text[end] == '\x1a') break; // not whole
      next =
          end + 1 +
          (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n');
    }
    PendingBytes pending;
    std::optional<std::string> bytes;
    if (!line_bytes_by_rule(text.substr(at, end - at), pending))
      bytes = pending_view(pending);
    lines.push_back({at, next, bytes});
    at = next;
  }
  return lines;
}

// What a way took, held to the rule: whole lines from the start, each valid
// and begun with fewer than `most` bytes written, and their bytes.
testing::AssertionResult as_the_rule(std::string_view text, bool alone,
                                     const Taken &taken, std::string_view out,
                                     std::size_t most) {
  std::string bytes;
  std::size_t at = 0, lines = 0;
  for (const RuleLine &line : rule_lines(text, alone, taken.characters)) {
    if (line.next > taken.characters)
      return testing::AssertionFailure()
             << "part of the line at " << line.start << " taken";
    if (!line.bytes)
      return testing::AssertionFailure()
             << "the invalid line at " << line.start << " taken";
    if (bytes.size() >= most)
      return testing::AssertionFailure() << "the line at " << line.start
                                         << " taken after " << most << " bytes";
    bytes += *line.bytes;
    at = line.next;
    ++lines;
  }
  if (at != taken.characters)
    return testing::AssertionFailure() << "taken past the last whole line";
  if (lines != taken.lines)
    return testing::AssertionFailure()
           << taken.lines << " lines counted, " << lines << " taken";
  if (out.substr(0, taken.bytes) != bytes)
    return testing::AssertionFailure() << "other bytes than the rule's";
  return testing::AssertionSuccess();
}

// Runs a way as take_lines would: only on a whole first line whose first
// byte it may begin with. The text lies `gap` bytes before the end of its
// page and the room against the end of its own, so that a read or a write
// past them faults.
struct WayRun {
  GuardedPage texts, rooms;

  std::optional<Taken> run(const FastWay &way, std::string_view text,
                           bool alone, std::size_t most, std::size_t gap,
                           std::string &out, bool labels_free = false) {
    const std::size_t n = text.size();
    if (n == 0 || !may_begin(way, static_cast<unsigned char>(text[0])))
      return std::nullopt;
    char *at = texts.at_end(n + gap);
    text.copy(at, n);
    const Lines lines{{at, n}, alone, labels_free};
    const std::size_t first_end =
        alone ? n : find_line_end(reinterpret_cast<unsigned char *>(at), 0, n);
    if (next_line_start(lines, first_end) == kNoNextLine) return std::nullopt;
    const std::size_t room = way_room(n);
    char *to = rooms.at_end(room);
    Taken taken = way.take(lines, first_end, to, most);
    out.assign(to, room);
    return taken;
  }
};

// A shape of lines for one way: the text of one period (the line, its
// line end and the empty lines after it) from a seed, so that periods
// differ, and the lines the way takes at a time.
struct Shape {
  std::string name;
  TakeLines take;
  std::function<std::string(std::size_t)> period;
  std::size_t lines_a_step = 1; // the way's group of lines, or 1
  bool first_line_only = false;
  bool labels_free = false; // the lines as take_lines gives them unjudged
};

// Every separator but the line ends, in turn.
char separator(std::size_t i) {
  static const std::string all = [] {
    std::string s;
    for (char c = 0; c <= 34; ++c)
      if (!ends_a_line(c)) s += c;
    return s;
  }();
  return all[i % all.size()];
}

// The digits of a byte, upper or lower case by the seed.
std::string digits(unsigned value, std::size_t seed) {
  char d[3];
  std::snprintf(d, sizeof d, seed % 3 == 0 ? "%02x" : "%02X", value & 0xFF);
  return d;
}

std::string tokens(std::size_t seed, std::size_t width, bool last_separator) {
  std::string line;
  for (std::size_t i = 0; i < 16; ++i) {
    line += std::string(width - 2, '0') +
            digits(static_cast<unsigned>(seed * 16 + i) * 37 + 11, seed + i);
    if (i < 15 || last_separator) line += separator(seed * 16 + i);
  }
  return line;
}

std::string one_digit_tokens(std::size_t seed, bool last_separator) {
  std::string line;
  for (std::size_t i = 0; i < 16; ++i) {
    line += digits(static_cast<unsigned>(seed + i) * 7, seed + i)[1];
    if (i < 15 || last_separator) line += separator(seed + 3 * i);
  }
  return line;
}

const char *const kLineEnds[] = {"\r\n", "\n",     "\r\n\r\n",
                                 "\n\n", "\r\n\n", "\n\r\n"};

std::vector<Shape> shapes() {
  std::vector<Shape> all;
  for (bool last : {true, false}) {
    const std::string sep = last ? ", a separator last" : "";
    for (std::string end : kLineEnds) {
      const std::string ends = testing::PrintToString(end);
      all.push_back({"dump lines" + sep + ", " + ends, dump_line_runs_avx2,
                     [=](std::size_t s) { return tokens(s, 2, last) + end; }});
      all.push_back(
          {"one-digit tokens" + sep + ", " + ends, digit_line_runs_avx2,
           [=](std::size_t s) { return one_digit_tokens(s, last) + end; }});
    }
    for (std::size_t width : {4u, 8u})
      for (std::string end : {"\r\n", "\n", "\r\n\r\n"})
        all.push_back({"tokens of " + std::to_string(width) + sep + ", " +
                           testing::PrintToString(end),
                       padded_line_runs_avx2, [=](std::size_t s) {
                         return tokens(s, width, last) + end;
                       }});
  }
  for (std::string end : {"\n", "\r\n"})
    all.push_back({"a token a line, " + testing::PrintToString(end),
                   byte_line_runs_avx2,
                   [=](std::size_t s) {
                     return digits(static_cast<unsigned>(s) * 29, s) + end;
                   },
                   end.size() == 1 ? 16u : 8u});
  // Labels of four digits and of more, one separator or two after them, a
  // comment after the tokens or none.
  const std::vector<std::string> labels = {
      "/0100:", "/10A0F0:", "/FFFFFFFFFFFFFFF0:", "/x"};
  const std::vector<std::string> after = {"", "; |.AB|", "; 41 zz", ";"};
  for (std::size_t l = 0; l < labels.size(); ++l)
    for (std::size_t a = 0; a < after.size(); ++a) {
      const std::string label = labels[l], comment = after[a];
      const std::string gap = l % 2 == 0 ? " " : "\t ";
      auto period = [=](std::size_t s) {
        return label + gap + tokens(s, 2, true) + comment + "\r\n";
      };
      const std::string name =
          "a label " + label + ", " + testing::PrintToString(comment);
      all.push_back({name, labelled_dump_line_avx2, period, 1, true});
      all.push_back({name + ", labels free", labelled_dump_line_avx2, period, 1,
                     false, true});
    }
  return all;
}

// Five periods, then a line of another shape, long enough that every
// period lies far from the text's end.
std::string run_text(const Shape &shape, std::size_t periods = 5) {
  std::string text;
  for (std::size_t p = 0; p < periods * shape.lines_a_step; ++p)
    text += shape.period(p);
  return text + "; another shape of line, a comment line, to its end\r\n";
}

// The lines a way must take from a run: those of its shape, while fewer
// than `most` bytes are written, a whole group at a time; only the first
// for a way of one line.
std::size_t lines_to_take(const Shape &shape, std::string_view text,
                          std::size_t most) {
  std::vector<RuleLine> lines = rule_lines(text, false);
  lines.pop_back(); // the comment line
  std::size_t count = 0, bytes = 0;
  if (shape.lines_a_step > 1) {
    std::size_t groups = std::min(lines.size(), most) / shape.lines_a_step;
    return groups * shape.lines_a_step;
  }
  for (const RuleLine &line : lines) {
    if (bytes >= most) break;
    bytes += line.bytes->size();
    ++count;
    if (shape.first_line_only) break;
  }
  return count;
}

std::string described(const Shape &shape, std::string_view text) {
  return shape.name + ": " + testing::PrintToString(std::string(text));
}

TEST(FastWaysAvx2, EveryLineOfARunFromEveryAlignment) {
  if (!has_avx2())
    GTEST_SKIP() << "the processor lacks AVX2: its ways stay unused";
  WayRun runs;
  for (const Shape &shape : shapes()) {
    const std::string text = run_text(shape);
    const std::size_t all = lines_to_take(shape, text, 1 << 20);
    ASSERT_GT(all, 0u) << shape.name;
    for (std::size_t gap = 0; gap < 32; ++gap) {
      std::string out;
      std::optional<Taken> t = runs.run(listed(shape.take), text, false,
                                        1 << 20, gap, out, shape.labels_free);
      ASSERT_TRUE(t) << described(shape, text);
      ASSERT_TRUE(as_the_rule(text, false, *t, out, 1 << 20))
          << described(shape, text) << ", " << gap << " before the guard";
      ASSERT_EQ(t->lines, all) << described(shape, text);
    }
  }
}

// Every count of bytes a block may have left: no line after it, and as
// many lines before it as the shape allows.
TEST(FastWaysAvx2, NoLineOnceABlockIsFull) {
  if (!has_avx2())
    GTEST_SKIP() << "the processor lacks AVX2: its ways stay unused";
  WayRun runs;
  for (const Shape &shape : shapes()) {
    const std::string text = run_text(shape);
    for (std::size_t most = 1; most <= 100; ++most) {
      std::string out;
      std::optional<Taken> t = runs.run(listed(shape.take), text, false, most,
                                        0, out, shape.labels_free);
      ASSERT_TRUE(t && as_the_rule(text, false, *t, out, most))
          << described(shape, text) << ", most " << most;
      ASSERT_EQ(t->lines, lines_to_take(shape, text, most))
          << described(shape, text) << ", most " << most;
    }
  }
}

// Every byte value at every place of the first two periods (or groups of
// lines), the text at every alignment in turn: what is taken is the rule's,
// and every period before the one changed is taken.
TEST(FastWaysAvx2, EveryByteAtEveryPlace) {
  if (!has_avx2())
    GTEST_SKIP() << "the processor lacks AVX2: its ways stay unused";
  WayRun runs;
  std::size_t cases = 0, taken_whole = 0;
  for (const Shape &shape : shapes()) {
    const std::string text = run_text(shape);
    // The characters and lines of a period, or of a group of lines.
    std::string periods;
    for (std::size_t p = 0; p < shape.lines_a_step; ++p)
      periods += shape.period(p);
    const std::size_t step = periods.size();
    const std::size_t step_lines = rule_lines(periods, false).size();
    const std::size_t places = shape.first_line_only ? step : 2 * step;
    const std::size_t all = lines_to_take(shape, text, 1 << 20);
    const FastWay &way = listed(shape.take);
    for (std::size_t at = 0; at < places; ++at)
      for (int b = 0; b < 256; ++b) {
        std::string changed = text;
        changed[at] = static_cast<char>(b);
        for (bool alone : {false, true}) {
          // Alone, the first line without its line end, as read alone.
          const std::string_view given =
              alone ? std::string_view(changed).substr(
                          0, changed.find_first_of(std::string("\r\n\x1a", 3)))
                    : std::string_view(changed);
          std::string out;
          std::optional<Taken> t = runs.run(way, given, alone, 1 << 20, at % 32,
                                            out, shape.labels_free);
          if (!t) continue;
          ++cases;
          ASSERT_TRUE(as_the_rule(given, alone, *t, out, 1 << 20))
              << described(shape, given) << (alone ? " alone" : "");
          if (alone || shape.first_line_only) continue;
          const std::size_t before = at / step * step_lines;
          ASSERT_GE(t->lines, before) << described(shape, given);
          taken_whole += t->lines == all;
        }
      }
  }
  EXPECT_GT(cases, 0u);
  EXPECT_GT(taken_whole, 0u); // a change that keeps the shape keeps the run
}

// Where labels are free, a run of labelled lines ends before a line that
// gives no byte (an end label, a name, a comment), which take_lines must
// see alone, and before a line without a label.
TEST(FastWaysAvx2, ARunOfLabelledLinesEndsBeforeALineWithoutBytes) {
  if (!has_avx2())
    GTEST_SKIP() << "the processor lacks AVX2: its ways stay unused";
  const std::string line =
      "/0100: 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ; |text|\r\n";
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {line + line + "/0120:\r\n" + line, 2},
      {line + "/0110: ; a comment\r\n" + line, 1},
      {line + "/name:\r\n" + line, 1},
      {line + line + "41 42\r\n" + line, 2},
      {"/0100:\r\n" + line, 1},             // the first line taken, and alone
      {"/0100: ; a comment\r\n" + line, 0}, // left to the rule
      {line + line + line + "; the end\r\n", 3},
  };
  WayRun runs;
  for (const auto &[text, lines] : cases) {
    std::string out;
    std::optional<Taken> t = runs.run(listed(labelled_dump_line_avx2), text,
                                      false, 1 << 20, 0, out, true);
    ASSERT_TRUE(t) << testing::PrintToString(text);
    EXPECT_EQ(t->lines, lines) << testing::PrintToString(text);
    EXPECT_TRUE(as_the_rule(text, false, *t, out, 1 << 20))
        << testing::PrintToString(text);
  }
}

#endif

} // namespace
