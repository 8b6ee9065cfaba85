// Dump-shaped lines. A line of k tokens is 3k characters with a separator
// after the last token, or 3k - 1 without: every third character is a
// separator, and all others are hex digits. Both ways test every character
// against that pattern and decide once for the line, after converting it.
// Neither takes a line end (CR, LF, 1Ah) as a separator: no line holds one,
// and so a caller may try a span that it only guesses to be a line, such
// as one as long as the line before, and split the text only when the
// span is not taken or no line end follows it.
#include "dump_shaped_line.h"

#include "cpu_check.h"
#include "hex_digits.h"
#include "line_end_search.h"
#include "scanner.h"
#include "vector_lanes.h"

#include <array>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// Per byte code: its value as the first and as the second digit of a token,
// and whether it may stand after one (a separator, but no line end: see
// the classes below); kWrong wherever it may not, so that the OR of all a
// line's entries has kWrong set when one does not fit.
constexpr std::uint16_t kWrong = 0x100;
struct Fits {
  std::uint16_t high, low, after;
};
constexpr auto kFits = [] {
  std::array<Fits, 256> fits{};
  for (unsigned c = 0; c < 256; ++c) {
    int digit = hex_digit_value(static_cast<char>(c));
    auto value = static_cast<std::uint16_t>(digit);
    fits[c] = {digit < 0 ? kWrong : static_cast<std::uint16_t>(value << 4),
               digit < 0 ? kWrong : value,
               c <= 34 && !kEndsLine[c] ? std::uint16_t{0} : kWrong};
  }
  return fits;
}();

// Lengths that leave a separator or a digit where a token would begin.
bool fits_tokens(std::size_t n) {
  return n % 3 != 1;
}

#ifdef __SSE2__

using ::load; // the lanes of a constant, beside the bytes of a line

__m128i load(const unsigned char *at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// The classes of a byte, as bits: a numeral, a letter digit, and a
// separator in each of the three rows of codes 00h-22h. Each is the AND of
// what the byte's high nibble allows and what its low one does, both
// looked up with a shuffle. CR, LF and 1Ah end a line, and no line holds
// them: they are no separator here, so that a span the caller only
// guesses to be a line is never taken across a line end.
enum : char {
  kNumeral = 0x01, // 30h-39h
  kLetter = 0x02,  // 41h-46h and 61h-66h
  kRow0 = 0x04,    // 00h-0Fh but LF and CR
  kRow1 = 0x08,    // 10h-1Fh but the end mark
  kRow2 = 0x10,    // 20h-22h
  kDigit = kNumeral | kLetter,
  kSeparator = kRow0 | kRow1 | kRow2,
};
// The classes of each byte, from the digit rule and the separators.
constexpr char byte_classes(unsigned c) {
  int digit = hex_digit_value(static_cast<char>(c));
  bool separator = c <= kLastSeparator && !kEndsLine[c];
  return static_cast<char>((digit >= 0 && digit <= 9 ? kNumeral : 0) |
                           (digit >= 10 ? kLetter : 0) |
                           (separator ? c < 0x10   ? kRow0
                                        : c < 0x20 ? kRow1
                                                   : kRow2
                                      : 0));
}
// What each nibble allows: every class that a byte with that nibble has.
template <bool high> constexpr Lanes classes_by_nibble() {
  Lanes lanes{};
  for (unsigned c = 0; c < 256; ++c)
    lanes[high ? c >> 4 : c & 0xF] |= byte_classes(c);
  return lanes;
}
constexpr Lanes kByHigh = classes_by_nibble<true>();
constexpr Lanes kByLow = classes_by_nibble<false>();
// The classes are such that the two nibbles' lanes give each byte's
// classes exactly.
constexpr bool nibbles_tell_classes() {
  for (unsigned c = 0; c < 256; ++c)
    if ((kByHigh[c >> 4] & kByLow[c & 0xF]) != byte_classes(c)) return false;
  return true;
}
static_assert(nibbles_tell_classes());
// What a digit's value adds to its low nibble, by the high one: 9 for a
// letter, A being 1.
constexpr Lanes kValueByHigh = [] {
  Lanes lanes{};
  for (unsigned c = 0; c < 256; ++c)
    if (byte_classes(c) & kLetter)
      lanes[c >> 4] = static_cast<char>(hex_digit_value(static_cast<char>(c)) -
                                        static_cast<int>(c & 0xF));
  return lanes;
}();

// A group is 48 characters from a token's start: 16 tokens in three
// pieces of sixteen. The classes each lane of piece p may have: digits,
// and a separator in every third lane.
constexpr std::array<Lanes, 3> kAllowed = [] {
  std::array<Lanes, 3> lanes{};
  for (std::size_t at = 0; at < 48; ++at)
    lanes[at / 16][at % 16] = at % 3 == 2 ? kSeparator : kDigit;
  return lanes;
}();

// The shuffles that gather the digits of a group's tokens 0 to 7 and 8 to
// 15, two a token, out of its pieces: pieces[p] for the digits that lie in
// piece p, -1 (giving zero) in all other lanes.
struct Gather {
  std::array<Lanes, 2> first, second; // from pieces 0, 1 and 1, 2
};
constexpr Gather kGather = [] {
  Gather g{};
  for (std::size_t lane = 0; lane < 16; ++lane)
    for (std::size_t half = 0; half < 2; ++half) {
      std::size_t token = 8 * half + lane / 2;
      std::size_t at = 3 * token + lane % 2; // in the group
      std::size_t piece = at / 16;
      auto &pair = half == 0 ? g.first : g.second;
      for (std::size_t from = 0; from < 2; ++from)
        pair[from][lane] = piece == half + from ? static_cast<char>(at % 16)
                                                : static_cast<char>(-1);
    }
  return g;
}();

// Piece p of the group of m characters at `at`. A piece that the group
// ends in is loaded as the sixteen bytes that end the group and shifted
// down, so that nothing past the line is read: the line holds at least
// sixteen bytes up to the group's end.
__attribute__((target("ssse3"))) inline __m128i
piece_of(const unsigned char *at, std::size_t m, std::size_t p) {
  if (16 * p + 16 <= m) return load(at + 16 * p);
  if (16 * p < m)
    return _mm_shuffle_epi8(load(at + m - 16),
                            load(kLaneShifts[16 * p + 16 - m]));
  return _mm_setzero_si128();
}

// Converts the group of m characters (48, or fewer at a line's end) at
// `at` into 16 bytes at out; false when a character does not fit. Always
// inlined, so that the whole groups of the line's loop take no test of m.
__attribute__((target("ssse3"), always_inline)) inline bool
convert_group(const unsigned char *at, std::size_t m, char *out) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  __m128i values[3];
  std::uint64_t unfit = 0; // a bit for each lane that does not fit
  for (std::size_t p = 0; p < 3; ++p) {
    __m128i piece = piece_of(at, m, p);
    __m128i high = _mm_and_si128(_mm_srli_epi16(piece, 4), nibble);
    __m128i low = _mm_and_si128(piece, nibble);
    __m128i classes = _mm_and_si128(_mm_shuffle_epi8(load(kByHigh), high),
                                    _mm_shuffle_epi8(load(kByLow), low));
    __m128i fit = _mm_and_si128(classes, load(kAllowed[p]));
    auto bits = static_cast<std::uint16_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(fit, _mm_setzero_si128())));
    unfit |= std::uint64_t{bits} << (16 * p);
    values[p] = _mm_add_epi8(low, _mm_shuffle_epi8(load(kValueByHigh), high));
  }
  if ((unfit & ((std::uint64_t{1} << m) - 1)) != 0) return false;
  __m128i first =
      _mm_or_si128(_mm_shuffle_epi8(values[0], load(kGather.first[0])),
                   _mm_shuffle_epi8(values[1], load(kGather.first[1])));
  __m128i second =
      _mm_or_si128(_mm_shuffle_epi8(values[1], load(kGather.second[0])),
                   _mm_shuffle_epi8(values[2], load(kGather.second[1])));
  // Each pair of digits to high * 16 + low, in 16-bit lanes, then bytes.
  const __m128i weights = _mm_set1_epi16(0x0110);
  __m128i bytes = _mm_packus_epi16(_mm_maddubs_epi16(first, weights),
                                   _mm_maddubs_epi16(second, weights));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
  return true;
}

#endif

} // namespace

long dump_shaped_bytes_by_table(std::string_view line, char *out) {
  const std::size_t n = line.size();
  if (!fits_tokens(n)) return kNotTaken;
  const auto *at = reinterpret_cast<const unsigned char *>(line.data());
  const std::size_t tokens = (n + 1) / 3;
  unsigned wrong = 0;
  // All tokens but the last with their separator; the last one's may be
  // missing.
  for (std::size_t k = 0; k + 1 < tokens; ++k, at += 3) {
    unsigned fit = kFits[at[0]].high | kFits[at[1]].low | kFits[at[2]].after;
    wrong |= fit;
    out[k] = static_cast<char>(fit);
  }
  if (tokens > 0) {
    unsigned fit = kFits[at[0]].high | kFits[at[1]].low;
    if (n % 3 == 0) fit |= kFits[at[2]].after;
    wrong |= fit;
    out[tokens - 1] = static_cast<char>(fit);
  }
  return wrong & kWrong ? kNotTaken : static_cast<long>(tokens);
}

#ifdef __SSE2__
__attribute__((target("ssse3"))) long
dump_shaped_bytes_ssse3(std::string_view line, char *out) {
  const std::size_t n = line.size();
  // Fewer than sixteen characters are five tokens at most.
  if (n < 16) return dump_shaped_bytes_by_table(line, out);
  if (!fits_tokens(n)) return kNotTaken;
  const auto *at = reinterpret_cast<const unsigned char *>(line.data());
  std::size_t done = 0;
  for (; n - done >= 48; done += 48, out += 16)
    if (!convert_group(at + done, 48, out)) return kNotTaken;
  if (done < n && !convert_group(at + done, n - done, out)) return kNotTaken;
  return static_cast<long>((n + 1) / 3);
}
#endif

long dump_shaped_bytes(std::string_view line, char *out) {
#ifdef __SSE2__
  if (has_ssse3()) return dump_shaped_bytes_ssse3(line, out);
#endif
  return dump_shaped_bytes_by_table(line, out);
}
