// Dump-shaped lines. A line of k tokens is 3k characters with a separator
// after the last token, or 3k - 1 without: every third character is a
// separator, and all others are hex digits. Both ways test every character
// against that pattern and decide once for the line, after converting it.
#include "dump_shaped_line.h"

#include "cpu_check.h"

#include <array>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// Per byte code: its value as the first and as the second digit of a token,
// and whether it may stand after one; kWrong wherever it may not, so that
// the OR of all a line's entries has kWrong set when one does not fit.
constexpr std::uint16_t kWrong = 0x100;
struct Fits {
  std::uint16_t high, low, after;
};
constexpr auto kFits = [] {
  std::array<Fits, 256> fits{};
  for (unsigned c = 0; c < 256; ++c) {
    int digit = c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
                : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                                       : -1;
    auto value = static_cast<std::uint16_t>(digit);
    fits[c] = {digit < 0 ? kWrong : static_cast<std::uint16_t>(value << 4),
               digit < 0 ? kWrong : value, c <= 34 ? std::uint16_t{0} : kWrong};
  }
  return fits;
}();

// Lengths that leave a separator or a digit where a token would begin.
bool fits_tokens(std::size_t n) {
  return n % 3 != 1;
}

#ifdef __SSE2__

using Lanes = std::array<char, 16>;

__m128i load(const Lanes &lanes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes.data()));
}

__m128i load(const unsigned char *at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// A group is 48 characters from a token's start: 16 tokens in three
// pieces of sixteen. Lanes that hold a digit in piece p, all ones.
constexpr std::array<Lanes, 3> kDigitLanes = [] {
  std::array<Lanes, 3> lanes{};
  for (std::size_t at = 0; at < 48; ++at)
    lanes[at / 16][at % 16] = at % 3 == 2 ? 0 : static_cast<char>(-1);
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

// Shifts[s] moves the lanes of a piece down by s and zeroes the top s.
constexpr auto kShifts = [] {
  std::array<Lanes, 16> shifts{};
  for (std::size_t s = 0; s < 16; ++s)
    for (std::size_t i = 0; i < 16; ++i)
      shifts[s][i] = i + s < 16 ? static_cast<char>(i + s) : -1;
  return shifts;
}();

// The lanes of a piece that fit the pattern, all ones, and their values as
// digits (any value in the others). Digits are 30h-39h and, with bit 5 set
// (the case), 61h-66h; the value is the low nibble, and 9 more for a
// letter. A separator is a byte of 34 or less, unsigned.
struct Classes {
  __m128i fit, value;
};
__attribute__((target("ssse3"))) inline Classes classify(__m128i piece,
                                                         __m128i digit_lanes) {
  __m128i numeral = _mm_and_si128(_mm_cmpgt_epi8(piece, _mm_set1_epi8('/')),
                                  _mm_cmplt_epi8(piece, _mm_set1_epi8(':')));
  __m128i lower = _mm_or_si128(piece, _mm_set1_epi8(0x20));
  __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('`')),
                                 _mm_cmplt_epi8(lower, _mm_set1_epi8('g')));
  __m128i digit = _mm_or_si128(numeral, letter);
  __m128i separator =
      _mm_cmpeq_epi8(_mm_min_epu8(piece, _mm_set1_epi8(34)), piece);
  __m128i fit = _mm_or_si128(_mm_and_si128(digit_lanes, digit),
                             _mm_andnot_si128(digit_lanes, separator));
  __m128i value = _mm_add_epi8(_mm_and_si128(piece, _mm_set1_epi8(0x0F)),
                               _mm_and_si128(letter, _mm_set1_epi8(9)));
  return {fit, value};
}

// Converts the group of m characters (48, or fewer at a line's end) at
// `at` into 16 bytes at out; false when a character does not fit. A short
// group's last piece is loaded as the sixteen bytes that end the group and
// shifted down, so that nothing past the line is read: the line holds at
// least sixteen bytes up to the group's end.
__attribute__((target("ssse3"))) bool convert_group(const unsigned char *at,
                                                    std::size_t m, char *out) {
  __m128i pieces[3];
  std::uint64_t fitting = 0;
  for (std::size_t p = 0; p < 3; ++p) {
    if (16 * p + 16 <= m)
      pieces[p] = load(at + 16 * p);
    else if (16 * p < m)
      pieces[p] =
          _mm_shuffle_epi8(load(at + m - 16), load(kShifts[16 * p + 16 - m]));
    else
      pieces[p] = _mm_setzero_si128();
    Classes c = classify(pieces[p], load(kDigitLanes[p]));
    pieces[p] = c.value;
    fitting |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(c.fit))}
        << (16 * p);
  }
  std::uint64_t wanted = (std::uint64_t{1} << m) - 1;
  if ((fitting & wanted) != wanted) return false;
  __m128i first =
      _mm_or_si128(_mm_shuffle_epi8(pieces[0], load(kGather.first[0])),
                   _mm_shuffle_epi8(pieces[1], load(kGather.first[1])));
  __m128i second =
      _mm_or_si128(_mm_shuffle_epi8(pieces[1], load(kGather.second[0])),
                   _mm_shuffle_epi8(pieces[2], load(kGather.second[1])));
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
