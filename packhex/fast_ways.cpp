// The fast ways and their order: runs of lines of one byte each, runs of
// dump-shaped lines, then the line shapes of line_shapes.h a line at a
// time; where the processor has AVX2, its ways of fast_ways_avx2.h before
// those they speed up.
#include "fast_ways.h"

#include "cpu_check.h"
#include "dump_shaped_line.h"
#include "fast_ways_avx2.h"
#include "hex_digits.h"
#include "line_shapes.h"
#include "scanner.h"

#include <array>

namespace {

bool is_cr_or_lf(unsigned char b) {
  return b == '\r' || b == '\n';
}

// Whether a CR LF stands at `at`, the one line end of two bytes.
bool cr_lf_at(const unsigned char *at) {
  return (at[0] == '\r') & (at[1] == '\n');
}

const unsigned char *bytes_of(const Lines &lines) {
  return reinterpret_cast<const unsigned char *>(lines.text.data());
}

int digit_at(const unsigned char *at) {
  return hex_digit_value(static_cast<char>(*at));
}

bool is_hex_digit(unsigned char b) {
  return hex_digit_value(static_cast<char>(b)) >= 0;
}

// Lines of one token of two hex digits or one, a byte a line as in a
// column of bytes: the commonest short line. In a chunk, lines of two
// digits with line ends as long as the first one's, taken a fixed stride
// apart so that no load waits for the line before.
Taken byte_lines(const Lines &lines, std::size_t, char *out, std::size_t most) {
  const unsigned char *text = bytes_of(lines);
  const std::size_t n = lines.text.size();
  if (lines.alone) {
    int value = n == 2   ? digit_at(text) * 16 + digit_at(text + 1)
                : n == 1 ? digit_at(text)
                         : -1;
    if (value < 0) return {};
    out[0] = static_cast<char>(value);
    return {n, 1, 1};
  }
  if (n < 3 || !is_cr_or_lf(text[2])) return {};
  const bool cr_lf = n > 3 && cr_lf_at(text + 2);
  const std::size_t stride = cr_lf ? 4 : 3;
  std::size_t at = 0, count = 0;
  for (; count < most && at + stride <= n; at += stride) {
    const unsigned char *line = text + at;
    int value = digit_at(line) * 16 + digit_at(line + 1);
    // A lone CR or LF where the first line had one: no CR LF there.
    bool ends =
        cr_lf ? cr_lf_at(line + 2)
              : is_cr_or_lf(line[2]) && !(at + 3 < n && cr_lf_at(line + 2));
    if (value < 0 || !ends) break;
    out[count++] = static_cast<char>(value);
  }
  return {at, static_cast<std::uint32_t>(count),
          static_cast<std::uint32_t>(count)};
}

bool begins_dump_shaped(std::string_view rest) {
  const auto *at = reinterpret_cast<const unsigned char *>(rest.data());
  if (is_cr_or_lf(at[0])) return true; // an empty line
  return rest.size() >= 3 && is_hex_digit(at[0]) && is_hex_digit(at[1]) &&
         is_separator(at[2]);
}

// Dump-shaped lines (dump_shaped_line.h). The line as long as the one
// before, or the one before that, is tried first: the conversion never
// takes a span that holds a line end, so where it takes the span and a CR
// or LF follows, that is the line, found without a search for its end.
Taken dump_shaped_lines(const Lines &lines, std::size_t first_end, char *out,
                        std::size_t most) {
  const std::string_view text = lines.text;
  const std::size_t n = text.size();
  std::size_t at = 0, count = 0, bytes = 0;
  // Of the last two lines taken; none so far is longer than any text.
  std::size_t length = kNoNextLine, before = kNoNextLine;
  while (at < n && bytes < most) {
    // A dump-shaped line begins with two digits and a separator, or is
    // empty: any other line is left without a look for its end.
    if (!begins_dump_shaped(text.substr(at))) break;
    long got = kNotTaken;
    std::size_t end = first_end; // the first line's, found by the caller
    if (at > 0) {
      for (std::size_t tried : {length, before}) {
        // A span that reaches the text's end is no line of the chunk.
        if (tried < n - at &&
            is_cr_or_lf(static_cast<unsigned char>(text[at + tried]))) {
          end = at + tried;
          got = dump_shaped_bytes(text.substr(at, tried), out + bytes);
        }
        if (got != kNotTaken || before == length) break;
      }
      if (got == kNotTaken) end = line_end_at(lines, at);
    }
    if (got == kNotTaken) {
      got = dump_shaped_bytes(text.substr(at, end - at), out + bytes);
      if (got == kNotTaken) break;
    }
    std::size_t next = next_line_start(lines, end);
    if (next == kNoNextLine) break;
    bytes += static_cast<std::size_t>(got);
    ++count;
    before = length;
    length = end - at;
    at = next;
  }
  return {at, static_cast<std::uint32_t>(count),
          static_cast<std::uint32_t>(bytes)};
}

// The lines of one shape, each found by a search for its end, while each
// begins with a byte the shape may begin with; at most one where `kOne`,
// for a shape that takes a label token.
template <long (*kShape)(std::string_view, char *), std::uint8_t kBegins,
          bool kOne = false>
Taken shape_lines(const Lines &lines, std::size_t first_end, char *out,
                  std::size_t most) {
  const std::string_view text = lines.text;
  std::size_t at = 0, count = 0, bytes = 0;
  while (at < text.size() && bytes < most &&
         (at == 0 || (kFirstByteClasses[static_cast<unsigned char>(text[at])] &
                      kBegins) != 0)) {
    std::size_t end = at == 0 ? first_end : line_end_at(lines, at);
    std::size_t next = next_line_start(lines, end);
    if (next == kNoNextLine) break;
    long got = kShape(text.substr(at, end - at), out + bytes);
    if (got == kNotTaken) break;
    bytes += static_cast<std::size_t>(got);
    ++count;
    at = next;
    if (kOne) break;
  }
  return {at, static_cast<std::uint32_t>(count),
          static_cast<std::uint32_t>(bytes)};
}

template <long (*kShape)(std::string_view, char *), std::uint8_t kBegins,
          bool kOne = false>
constexpr FastWay shape_way() {
  return {kBegins, shape_lines<kShape, kBegins, kOne>};
}

constexpr FastWay kFastWays[] = {
    {kHexDigitFirst, byte_lines},
    {kHexDigitFirst | kLineEndFirst, dump_shaped_lines},
    shape_way<fixed_width_bytes, kZeroFirst>(),
    shape_way<single_spaced_bytes, kHexDigitFirst>(),
    shape_way<scanned_bytes, kNoCommentFirst, true>(),
};

#ifdef __SSE2__
// A way of AVX2 takes the runs of its shape; the lines around them, and
// the groups of lines it leaves, go on to the ways after it.
constexpr FastWay kFastWaysAvx2[] = {
    {kLabelFirst, labelled_dump_line_avx2},
    {kHexDigitFirst, byte_line_runs_avx2},
    {kHexDigitFirst, byte_lines},
    {kHexDigitFirst | kLineEndFirst, dump_line_runs_avx2},
    {kHexDigitFirst | kLineEndFirst, digit_line_runs_avx2},
    {kHexDigitFirst | kLineEndFirst, dump_shaped_lines},
    {kZeroFirst, padded_line_runs_avx2},
    shape_way<fixed_width_bytes, kZeroFirst>(),
    shape_way<single_spaced_bytes, kHexDigitFirst>(),
    shape_way<scanned_bytes, kNoCommentFirst, true>(),
};
#endif

} // namespace

std::span<const FastWay> fast_ways_before_avx2() {
  return kFastWays;
}

std::span<const FastWay> fast_ways_avx2() {
#ifdef __SSE2__
  if (has_avx2()) return kFastWaysAvx2;
#endif
  return {};
}

std::span<const FastWay> fast_ways() {
  if (!HEXPAIR_FAST_PATHS) return {};
  static const std::span<const FastWay> ways =
      fast_ways_avx2().empty() ? fast_ways_before_avx2() : fast_ways_avx2();
  return ways;
}
