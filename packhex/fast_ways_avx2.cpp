// The AVX2 ways: each of 32 characters classed by its two nibbles and held
// to what its place allows, line ends included, and the digits' values
// gathered and paired by shuffles; a line, or a group of lines of one
// token, at a time. Every function that uses the instructions carries the
// target attribute, so that the build stays one for any x86-64.
#include "fast_ways_avx2.h"

#ifdef __SSE2__

#include "cpu_check.h"
#include "dump_shaped_line.h"
#include "hex_digits.h"
#include "line_end_search.h"
#include "line_shapes.h"
#include "scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace {

using Lanes32 = std::array<char, 32>;

// The classes of a byte, as bits. Each is the AND of what the byte's high
// nibble allows and what its low one does, so two shuffles tell them. The
// separators are those of a line (no CR, LF or end mark); CR and LF have
// classes of their own, as a run's line ends are held to their places.
constexpr char kNumeral = 0x01; // 30h-39h
constexpr char kLetter = 0x02;  // 41h-46h and 61h-66h
constexpr char kRow0 = 0x04;    // 00h-0Fh but LF and CR
constexpr char kRow1 = 0x08;    // 10h-1Fh but the end mark
constexpr char kRow2 = 0x10;    // 20h-22h
constexpr char kCR = 0x20;
constexpr char kLF = 0x40;
constexpr char kZero = static_cast<char>(0x80); // 30h, a leading zero
constexpr char kDigit = kNumeral | kLetter;
constexpr char kSeparator = kRow0 | kRow1 | kRow2;

constexpr char byte_classes(unsigned c) {
  int digit = hex_digit_value(static_cast<char>(c));
  bool separator = c <= kLastSeparator && !kEndsLine[c];
  return static_cast<char>(
      (digit >= 0 && digit <= 9 ? kNumeral : 0) | (digit >= 10 ? kLetter : 0) |
      (separator ? c < 0x10   ? kRow0
                   : c < 0x20 ? kRow1
                              : kRow2
                 : 0) |
      (c == '\r' ? kCR : 0) | (c == '\n' ? kLF : 0) | (c == '0' ? kZero : 0));
}

// What each nibble allows, alike in both halves of a register, as a
// shuffle looks up within each half: every class of a byte with it.
template <bool kHigh> constexpr Lanes32 classes_by_nibble() {
  Lanes32 lanes{};
  for (unsigned c = 0; c < 256; ++c)
    for (std::size_t half : {0u, 16u})
      lanes[half + (kHigh ? c >> 4 : c & 0xF)] |= byte_classes(c);
  return lanes;
}
constexpr Lanes32 kByHigh = classes_by_nibble<true>();
constexpr Lanes32 kByLow = classes_by_nibble<false>();
constexpr bool nibbles_tell_classes() {
  for (unsigned c = 0; c < 256; ++c)
    if ((kByHigh[c >> 4] & kByLow[c & 0xF]) != byte_classes(c)) return false;
  return true;
}
static_assert(nibbles_tell_classes());

// What a digit's value adds to its low nibble, by the high one: 9 for a
// letter, A being 1.
constexpr Lanes32 kValueByHigh = [] {
  Lanes32 lanes{};
  for (unsigned c = 0; c < 256; ++c)
    if (byte_classes(c) & kLetter)
      for (std::size_t half : {0u, 16u})
        lanes[half + (c >> 4)] = static_cast<char>(
            hex_digit_value(static_cast<char>(c)) - static_cast<int>(c & 0xF));
  return lanes;
}();

// The classes each place of 48 characters allows, as characters 0..31 and
// 16..47 are loaded: two digits and then `third`, sixteen times; `last`
// at the 48th.
struct Places {
  Lanes32 first, second;
};
constexpr Places token_places(char third, char last) {
  Places p{};
  for (std::size_t at = 0; at < 48; ++at) {
    char allowed = at == 47 ? last : at % 3 == 2 ? third : kDigit;
    if (at < 32) p.first[at] = allowed;
    if (at >= 16) p.second[at - 16] = allowed;
  }
  return p;
}

// The shuffles that gather the two digit values of each of sixteen tokens
// 3 characters apart, high then low, tokens 0 to 7 in the first half and
// 8 to 15 in the second: from u, the values of characters 0..15 and 16..31,
// and v, of 16..31 and 32..47; -1 gives zero.
struct Gather {
  Lanes32 from_u, from_v;
};
constexpr Gather kGather = [] {
  Gather g{};
  for (std::size_t lane = 0; lane < 32; ++lane) {
    std::size_t half = lane / 16;
    std::size_t at = 3 * (8 * half + lane % 16 / 2) + lane % 2;
    bool in_u = at < 16 * half + 16;
    g.from_u[lane] = in_u ? static_cast<char>(at - 16 * half) : char{-1};
    g.from_v[lane] = in_u ? char{-1} : static_cast<char>(at - 16 - 16 * half);
  }
  return g;
}();

// In each half, its even lanes moved to its first eight; the rest zero.
constexpr Lanes32 kEvens = [] {
  Lanes32 lanes{};
  for (std::size_t lane = 0; lane < 32; ++lane)
    lanes[lane] = lane % 16 < 8 ? static_cast<char>(2 * (lane % 16)) : char{-1};
  return lanes;
}();

// A digit and a separator, sixteen times (32 characters); the 32nd may be
// the line end instead.
constexpr Lanes32 digit_places(char last) {
  Lanes32 lanes{};
  for (std::size_t at = 0; at < 32; ++at)
    lanes[at] = at == 31 ? last : at % 2 == 0 ? kDigit : kSeparator;
  return lanes;
}

// Two digits, CR and LF, eight times.
constexpr Lanes32 kByteLinesCrLf = [] {
  Lanes32 lanes{};
  for (std::size_t at = 0; at < 32; ++at)
    lanes[at] = at % 4 == 3 ? kLF : at % 4 == 2 ? kCR : kDigit;
  return lanes;
}();

// In each half, the first byte of each of its four groups of four moved to
// its first four lanes; and the dwords that then hold halves' bytes.
constexpr Lanes32 kFirstOfFour = [] {
  Lanes32 lanes{};
  for (std::size_t lane = 0; lane < 32; ++lane)
    lanes[lane] = lane % 16 < 4 ? static_cast<char>(4 * (lane % 16)) : char{-1};
  return lanes;
}();

HEXPAIR_AVX2_INLINE inline __m256i load32(const void *at) {
  return _mm256_loadu_si256(static_cast<const __m256i *>(at));
}

HEXPAIR_AVX2_INLINE inline __m256i load32(const Lanes32 &lanes) {
  return load32(lanes.data());
}

// The lookups of every conversion, loaded once a run.
struct Lookups {
  __m256i nibble, by_high, by_low, value_by_high;
  HEXPAIR_AVX2_INLINE Lookups()
      : nibble(_mm256_set1_epi8(0x0F)), by_high(load32(kByHigh)),
        by_low(load32(kByLow)), value_by_high(load32(kValueByHigh)) {}

  // The digit values of 32 characters (of no meaning where they are none),
  // with `fit` lowered to zero in each lane whose character its place does
  // not allow, and kept in those `free` holds.
  HEXPAIR_AVX2_INLINE __m256i
  values(__m256i chars, __m256i allowed, __m256i &fit,
         __m256i free = _mm256_setzero_si256()) const {
    __m256i high = _mm256_and_si256(_mm256_srli_epi16(chars, 4), nibble);
    __m256i low = _mm256_and_si256(chars, nibble);
    __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(by_high, high),
                                       _mm256_shuffle_epi8(by_low, low));
    fit = _mm256_min_epu8(
        fit, _mm256_or_si256(_mm256_and_si256(classes, allowed), free));
    return _mm256_add_epi8(low, _mm256_shuffle_epi8(value_by_high, high));
  }

  // The digit values alone, of characters whose classes are held apart.
  HEXPAIR_AVX2_INLINE __m256i values(__m256i chars) const {
    __m256i high = _mm256_and_si256(_mm256_srli_epi16(chars, 4), nibble);
    return _mm256_add_epi8(_mm256_and_si256(chars, nibble),
                           _mm256_shuffle_epi8(value_by_high, high));
  }
};

// What `fit` starts from; a lane of it lowered to zero does not fit.
HEXPAIR_AVX2_INLINE inline __m256i all_lanes_fit() {
  return _mm256_set1_epi8(-1);
}

HEXPAIR_AVX2_INLINE inline bool all_fit(__m256i fit) {
  const __m256i unfit = _mm256_cmpeq_epi8(fit, _mm256_setzero_si256());
  return _mm256_testz_si256(unfit, unfit) != 0;
}

HEXPAIR_AVX2_INLINE inline void store32(char *out, __m256i bytes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), bytes);
}

HEXPAIR_AVX2_INLINE inline void store16(char *out, __m256i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                   _mm256_castsi256_si128(bytes));
}

// Sixteen tokens of two digits 3 characters apart, each followed by what
// `places` allows: the 48 characters at `at` to 16 bytes at out, or false.
struct SixteenTokens {
  static constexpr std::size_t kBytes = 16, kReach = 48;
  Lookups l;
  __m256i first, second, last, from_u, from_v, weights;
  HEXPAIR_AVX2_INLINE explicit SixteenTokens(const Places &places)
      : first(load32(places.first)), second(load32(places.second)),
        last(_mm256_permute2x128_si256(second, second, 0x11)),
        from_u(load32(kGather.from_u)), from_v(load32(kGather.from_v)),
        weights(_mm256_set1_epi16(0x0110)) {}

  // Each token's pair of digit values to high * 16 + low, in 16-bit lanes,
  // tokens 0 to 7 in the first half, 8 to 15 in the second; from x, the
  // values of characters 0..31, and y, of 16..47.
  HEXPAIR_AVX2_INLINE __m256i words(__m256i x, __m256i y) const {
    __m256i pairs = _mm256_or_si256(_mm256_shuffle_epi8(x, from_u),
                                    _mm256_shuffle_epi8(y, from_v));
    return _mm256_maddubs_epi16(pairs, weights);
  }

  HEXPAIR_AVX2_INLINE bool operator()(const unsigned char *at,
                                      char *out) const {
    __m256i fit = all_lanes_fit();
    __m256i x = l.values(load32(at), first, fit);
    __m256i y = l.values(load32(at + 16), second, fit);
    if (!all_fit(fit)) return false;
    // Bytes: tokens 0 to 7 in the first 64 bits of the first half, 8 to 15
    // in the second's.
    __m256i w = words(x, y);
    store16(out, _mm256_permute4x64_epi64(_mm256_packus_epi16(w, w), 0x08));
    return true;
  }

  // Two lines at once, their 32 bytes in one store; false where either
  // does not fit. The last 16 characters of both are classed in one
  // register, and each line's characters 16..47 taken from it and the
  // first 32's.
  HEXPAIR_AVX2_INLINE bool pair(const unsigned char *at,
                                const unsigned char *next, char *out) const {
    __m256i fit = all_lanes_fit();
    __m256i xa = l.values(load32(at), first, fit);
    __m256i xb = l.values(load32(next), first, fit);
    __m256i ends = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 32))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(next + 32)), 1);
    __m256i z = l.values(ends, last, fit);
    if (!all_fit(fit)) return false;
    __m256i a = words(xa, _mm256_permute2x128_si256(xa, z, 0x21));
    __m256i b = words(xb, _mm256_permute2x128_si256(xb, z, 0x31));
    // Of a, of b, in each half; then a's two halves and b's.
    store32(out, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
    return true;
  }
};

// Dump lines of 48 and of 47 characters: a separator after the last token,
// or the line end there.
struct DumpLine48 : SixteenTokens {
  HEXPAIR_AVX2_INLINE DumpLine48()
      : SixteenTokens(token_places(kSeparator, kSeparator)) {}
};
struct DumpLine47 : SixteenTokens {
  HEXPAIR_AVX2_INLINE DumpLine47()
      : SixteenTokens(token_places(kSeparator, kCR | kLF)) {}
};

// Sixteen lines of a token each, ended by LF: 48 characters to 16 bytes.
struct SixteenByteLines : SixteenTokens {
  static constexpr std::size_t kCharacters = 48;
  HEXPAIR_AVX2_INLINE SixteenByteLines()
      : SixteenTokens(token_places(kLF, kLF)) {}
};

// Eight lines of a token each, ended by CR LF: 32 characters to 8 bytes.
struct EightByteLines {
  static constexpr std::size_t kBytes = 8, kCharacters = 32;
  Lookups l;
  __m256i places, weights, firsts, halves;
  HEXPAIR_AVX2_INLINE EightByteLines()
      : places(load32(kByteLinesCrLf)), weights(_mm256_set1_epi32(0x0110)),
        firsts(load32(kFirstOfFour)),
        halves(_mm256_set_epi32(0, 0, 0, 0, 0, 0, 4, 0)) {}

  HEXPAIR_AVX2_INLINE bool operator()(const unsigned char *at,
                                      char *out) const {
    __m256i fit = all_lanes_fit();
    __m256i x = l.values(load32(at), places, fit);
    if (!all_fit(fit)) return false;
    // Each line's two digits to one 16-bit lane (the line end's lane
    // weighs nothing), its low byte gathered, four a half.
    __m256i words = _mm256_maddubs_epi16(x, weights);
    __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, firsts), halves);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out),
                     _mm256_castsi256_si128(bytes));
    return true;
  }
};

// Sixteen one-digit tokens, each followed by a separator (the 32nd
// character may be the line end instead): 32 characters to 16 bytes.
template <char kLast> struct DigitLine {
  static constexpr std::size_t kBytes = 16, kReach = 32;
  Lookups l;
  __m256i places, evens;
  HEXPAIR_AVX2_INLINE DigitLine()
      : places(load32(digit_places(kLast))), evens(load32(kEvens)) {}

  // The values of the sixteen digits: 0 to 7 in the first 64 bits of the
  // first half, 8 to 15 in the second's.
  HEXPAIR_AVX2_INLINE __m256i digits(const unsigned char *at,
                                     __m256i &fit) const {
    return _mm256_shuffle_epi8(l.values(load32(at), places, fit), evens);
  }

  HEXPAIR_AVX2_INLINE bool operator()(const unsigned char *at,
                                      char *out) const {
    __m256i fit = all_lanes_fit();
    __m256i d = digits(at, fit);
    if (!all_fit(fit)) return false;
    store16(out, _mm256_permute4x64_epi64(d, 0x08));
    return true;
  }

  HEXPAIR_AVX2_INLINE bool pair(const unsigned char *at,
                                const unsigned char *next, char *out) const {
    __m256i fit = all_lanes_fit();
    __m256i a = digits(at, fit), b = digits(next, fit);
    if (!all_fit(fit)) return false;
    store32(out, _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8));
    return true;
  }
};

// The places of a line of sixteen tokens `width` characters wide, leading
// zeros and two digits each, one separator apart, as `vectors` loads of 32
// characters from the line's start have them: what each allows, the
// shuffles that gather the tokens' high digits and their low ones (each
// from the half of a load that holds it, token k's to lane k of that
// half), and the places of the last load past the line.
struct PaddedPlaces {
  std::array<Lanes32, 6> allowed{}, high{}, low{};
  Lanes32 beyond{};
};
constexpr PaddedPlaces padded_places(std::size_t width, std::size_t line,
                                     std::size_t vectors) {
  PaddedPlaces p{};
  const std::size_t stride = width + 1;
  for (std::size_t at = 0; at < 32 * vectors; ++at) {
    const std::size_t place = at % stride;
    p.allowed[at / 32][at % 32] = at >= line          ? char{0}
                                  : place < width - 2 ? kZero
                                  : place < width     ? kDigit
                                                      : kSeparator;
    if (at / 32 == vectors - 1)
      p.beyond[at % 32] = at >= line ? char{-1} : char{0};
  }
  for (std::size_t v = 0; v < vectors; ++v)
    for (std::size_t lane = 0; lane < 32; ++lane) {
      const std::size_t half = 32 * v + lane / 16 * 16;
      const std::size_t high = stride * (lane % 16) + width - 2;
      for (std::size_t digit : {0u, 1u}) {
        const std::size_t at = high + digit;
        (digit == 0 ? p.high : p.low)[v][lane] =
            at >= half && at < half + 16 ? static_cast<char>(at - half)
                                         : char{-1};
      }
    }
  return p;
}

// Sixteen tokens of kWidth characters, leading zeros and two digits each,
// one separator apart, and one after the last where kLast is a separator:
// the line to 16 bytes at out, or false. Its loads reach past the line, by
// kReach characters from its start.
template <std::size_t kWidth, char kLast> struct PaddedTokens {
  static constexpr std::size_t kBytes = 16, kStride = kWidth + 1;
  static constexpr std::size_t kLine =
      16 * kStride - (kLast == kSeparator ? 0 : 1);
  static constexpr std::size_t kVectors = (16 * kStride + 31) / 32;
  static constexpr std::size_t kReach = 32 * kVectors;
  static constexpr PaddedPlaces kPlaces =
      padded_places(kWidth, kLine, kVectors);
  Lookups l;
  __m256i beyond;
  HEXPAIR_AVX2_INLINE PaddedTokens() : beyond(load32(kPlaces.beyond)) {}

  HEXPAIR_AVX2_INLINE bool operator()(const unsigned char *at,
                                      char *out) const {
    __m256i fit = all_lanes_fit(), high = _mm256_setzero_si256(),
            low = _mm256_setzero_si256();
    for (std::size_t v = 0; v < kVectors; ++v) {
      __m256i values =
          v + 1 < kVectors
              ? l.values(load32(at + 32 * v), load32(kPlaces.allowed[v]), fit)
              : l.values(load32(at + 32 * v), load32(kPlaces.allowed[v]), fit,
                         beyond);
      high = _mm256_or_si256(
          high, _mm256_shuffle_epi8(values, load32(kPlaces.high[v])));
      low = _mm256_or_si256(
          low, _mm256_shuffle_epi8(values, load32(kPlaces.low[v])));
    }
    if (!all_fit(fit)) return false;
    // The halves folded, and each high digit's value times 16 (below 16,
    // it carries into no other lane) with the low one's.
    const __m128i highs = _mm_or_si128(_mm256_castsi256_si128(high),
                                       _mm256_extracti128_si256(high, 1));
    const __m128i lows = _mm_or_si128(_mm256_castsi256_si128(low),
                                      _mm256_extracti128_si256(low, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_or_si128(_mm_slli_epi16(highs, 4), lows));
    return true;
  }
};

const unsigned char *bytes_of(const Lines &lines) {
  return reinterpret_cast<const unsigned char *>(lines.text.data());
}

bool is_cr_or_lf(unsigned char b) {
  return b == '\r' || b == '\n';
}

// What repeats in a run of lines of the first line's shape: the line, its
// line end and the empty lines after it, at most four characters of line
// ends in all, each CR LF or LF.
struct Period {
  std::size_t line = 0;     // characters before the line end
  std::size_t length = 0;   // of it all; 0 where there is no period
  std::size_t line_end = 0; // of the line's own line end
  std::uint32_t lines = 0;  // the line and the empty ones
  std::uint32_t ends = 0;   // the line ends' characters, as memcpy has them
};

// The period the first line begins, which ends at first_end: its line
// end and those of the empty lines after it while they are CR LF or LF and
// four characters in all at most; none where the first line ends with a
// lone CR. The last line end of a period is an LF, which no CR before it
// can make the half of another one.
Period period_of(const Lines &lines, std::size_t first_end) {
  if (lines.alone) return {};
  const unsigned char *t = bytes_of(lines);
  const std::size_t n = lines.text.size();
  Period p;
  std::size_t at = first_end;
  do {
    std::size_t end = at < n && t[at] == '\n'                            ? 1
                      : at + 1 < n && t[at] == '\r' && t[at + 1] == '\n' ? 2
                                                                         : 0;
    if (end == 0 || at + end - first_end > sizeof p.ends) break;
    if (p.lines++ == 0) p.line_end = end;
    at += end;
  } while (at < n && is_cr_or_lf(t[at])); // the next line is an empty one
  if (p.lines == 0) return {};
  p.line = first_end;
  p.length = at;
  std::memcpy(&p.ends, t + first_end, at - first_end);
  return p;
}

template <std::size_t kEnds>
bool ends_are(const unsigned char *at, std::uint32_t ends) {
  std::uint32_t word = 0;
  std::memcpy(&word, at, kEnds);
  return word == ends;
}

// The periods from the start of the lines while each holds a line that
// `Line` converts and the line ends of the first; while fewer than `most`
// bytes are written, also between the line and the empty lines after it.
// The most periods the text holds (each read to Line::kReach) and that
// begin below `most` bytes are known at the start, so that the loop has
// one count.
template <typename Line, std::size_t kEnds>
HEXPAIR_AVX2 Taken run_of_periods(const Lines &lines, const Period &p,
                                  char *out, std::size_t most) {
  const Line line;
  const std::size_t n = lines.text.size();
  const std::size_t reach = std::max(p.length, Line::kReach);
  const std::size_t held = n >= reach ? (n - reach) / p.length + 1 : 0;
  const std::size_t begun = (most + Line::kBytes - 1) / Line::kBytes;
  const std::size_t periods = std::min(held, begun);
  const std::uint32_t ends = p.ends;
  const std::size_t length = p.length, before_ends = p.line;
  const unsigned char *start = bytes_of(lines);
  std::size_t k = 0;
  // Two periods at a time where the line takes two, then one at a time
  // from the first pair that does not fit.
  if constexpr (requires { line.pair(start, start, out); })
    for (; k + 2 <= periods && ends_are<kEnds>(start + before_ends, ends) &&
           ends_are<kEnds>(start + length + before_ends, ends) &&
           line.pair(start, start + length, out);
         k += 2, start += 2 * length, out += 2 * Line::kBytes) {
    }
  for (; k < periods; ++k, start += length, out += Line::kBytes)
    if (!ends_are<kEnds>(start + before_ends, ends) || !line(start, out)) break;
  Taken t{k * length, static_cast<std::uint32_t>(k * p.lines),
          static_cast<std::uint32_t>(k * Line::kBytes)};
  if (p.lines > 1 && k > 0 && t.bytes >= most) {
    // The empty lines after the last line wait for the next block.
    t.characters -= length - p.line - p.line_end;
    t.lines -= p.lines - 1;
  }
  return t;
}

template <typename Line>
HEXPAIR_AVX2 Taken periods_from(const Lines &lines, std::size_t first_end,
                                char *out, std::size_t most) {
  const Period p = period_of(lines, first_end);
  switch (p.length - p.line) {
  case 1:
    return run_of_periods<Line, 1>(lines, p, out, most);
  case 2:
    return run_of_periods<Line, 2>(lines, p, out, most);
  case 3:
    return run_of_periods<Line, 3>(lines, p, out, most);
  case 4:
    return run_of_periods<Line, 4>(lines, p, out, most);
  default:
    return {};
  }
}

// The empty lines at the start of the lines, as between the lines of a
// run that a read cut: taken, and the lines after them.
struct AfterEmpty {
  Taken empty;
  Lines rest;
  std::size_t first_end = 0; // of the first line of the rest
};

AfterEmpty after_empty_lines(const Lines &lines, std::size_t first_end) {
  AfterEmpty a{{}, lines, first_end};
  while (a.first_end == 0) {
    const std::size_t next = next_line_start(a.rest, 0);
    if (next == kNoNextLine) break;
    a.empty.characters += next;
    ++a.empty.lines;
    a.rest.text.remove_prefix(next);
    a.first_end = line_end_at(a.rest, 0);
  }
  return a;
}

Taken joined(const Taken &a, const Taken &b) {
  return {a.characters + b.characters, a.lines + b.lines, a.bytes + b.bytes};
}

// Groups of lines of one token, while whole groups fit below `most`.
template <typename Group>
HEXPAIR_AVX2 Taken groups_of_lines(const Lines &lines, char *out,
                                   std::size_t most) {
  const Group group;
  const std::size_t groups =
      std::min(lines.text.size() / Group::kCharacters, most / Group::kBytes);
  const unsigned char *start = bytes_of(lines);
  std::size_t k = 0;
  for (; k < groups && group(start, out);
       ++k, start += Group::kCharacters, out += Group::kBytes) {
  }
  return {k * Group::kCharacters, static_cast<std::uint32_t>(k * Group::kBytes),
          static_cast<std::uint32_t>(k * Group::kBytes)};
}

} // namespace

HEXPAIR_AVX2 Taken dump_line_runs_avx2(const Lines &lines,
                                       std::size_t first_end, char *out,
                                       std::size_t most) {
  if (lines.alone) return {}; // a run needs a chunk
  const AfterEmpty a = after_empty_lines(lines, first_end);
  Taken t;
  if (a.first_end == 48)
    t = periods_from<DumpLine48>(a.rest, 48, out, most);
  else if (a.first_end == 47)
    t = periods_from<DumpLine47>(a.rest, 47, out, most);
  return joined(a.empty, t);
}

HEXPAIR_AVX2 Taken digit_line_runs_avx2(const Lines &lines,
                                        std::size_t first_end, char *out,
                                        std::size_t most) {
  if (lines.alone) return {}; // a run needs a chunk
  const AfterEmpty a = after_empty_lines(lines, first_end);
  Taken t;
  if (a.first_end == 32)
    t = periods_from<DigitLine<kSeparator>>(a.rest, 32, out, most);
  else if (a.first_end == 31)
    t = periods_from<DigitLine<kCR | kLF>>(a.rest, 31, out, most);
  return joined(a.empty, t);
}

HEXPAIR_AVX2 Taken byte_line_runs_avx2(const Lines &lines,
                                       std::size_t first_end, char *out,
                                       std::size_t most) {
  const std::string_view t = lines.text;
  if (lines.alone || first_end != 2) return {};
  if (t.size() > 2 && t[2] == '\n')
    return groups_of_lines<SixteenByteLines>(lines, out, most);
  if (t.size() > 3 && t[2] == '\r' && t[3] == '\n')
    return groups_of_lines<EightByteLines>(lines, out, most);
  return {};
}

HEXPAIR_AVX2 Taken padded_line_runs_avx2(const Lines &lines,
                                         std::size_t first_end, char *out,
                                         std::size_t most) {
  switch (first_end) {
  case 16 * 5:
    return periods_from<PaddedTokens<4, kSeparator>>(lines, first_end, out,
                                                     most);
  case 16 * 5 - 1:
    return periods_from<PaddedTokens<4, kCR | kLF>>(lines, first_end, out,
                                                    most);
  case 16 * 9:
    return periods_from<PaddedTokens<8, kSeparator>>(lines, first_end, out,
                                                     most);
  case 16 * 9 - 1:
    return periods_from<PaddedTokens<8, kCR | kLF>>(lines, first_end, out,
                                                    most);
  default:
    return {};
  }
}

namespace {

// Where the tokens of a line that ends at `end` begin, past its label
// token and the separators after it; 0 for a line without a label token.
HEXPAIR_AVX2 std::size_t tokens_start(const unsigned char *t, std::size_t end) {
  if (end == 0 || t[0] != '/') return 0;
  if (end >= 32) {
    // The separators among the first 32 characters: where the label ends,
    // and the first token after it.
    const __m256i chars = load32(t);
    const auto separators =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
            _mm256_min_epu8(chars, _mm256_set1_epi8(kLastSeparator)), chars)));
    const auto label_end = static_cast<unsigned>(std::countr_zero(separators));
    const auto after =
        label_end < 32
            ? static_cast<unsigned>(std::countr_zero(~separators >> label_end))
            : 0;
    if (label_end + after < 32) return label_end + after;
  }
  // A label or separators longer than the 32 held.
  std::size_t at = 1;
  while (at < end && !is_separator(t[at]))
    ++at;
  while (at < end && is_separator(t[at]))
    ++at;
  return at;
}

// Whether the tokens from `at` are those of a dump line, sixteen, then a
// comment or the line's end.
bool sixteen_tokens(const unsigned char *t, std::size_t at, std::size_t end) {
  const std::size_t rest = end - at;
  return rest >= 48 && (rest == 48 || t[at + 48] == ';');
}

// The end of the line that begins the lines, as line_end_at finds it, 32
// characters a test: a labelled line is long, a label, 48 characters of
// tokens and mostly a comment after them.
HEXPAIR_AVX2 std::size_t long_line_end(const Lines &lines) {
  const unsigned char *t = bytes_of(lines);
  const std::size_t n = lines.text.size();
  std::size_t from = 0;
  for (; from + 32 <= n; from += 32) {
    const __m256i c = load32(t + from);
    const __m256i ends = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(c, _mm256_set1_epi8('\r')),
                        _mm256_cmpeq_epi8(c, _mm256_set1_epi8('\n'))),
        _mm256_cmpeq_epi8(c, _mm256_set1_epi8(static_cast<char>(kEndMark))));
    if (const auto bits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(ends)))
      return from + static_cast<std::size_t>(std::countr_zero(bits));
  }
  return find_line_end(t, from, n);
}

} // namespace

HEXPAIR_AVX2 Taken labelled_dump_line_avx2(const Lines &lines,
                                           std::size_t first_end, char *out,
                                           std::size_t most) {
  const DumpLine48 line;
  Taken t;
  Lines rest = lines;
  for (std::size_t end = first_end;;) {
    const unsigned char *a = bytes_of(rest);
    const std::size_t at = tokens_start(a, end);
    const std::size_t next = next_line_start(rest, end);
    if (at == 0 || next == kNoNextLine) break;
    long got = kNotTaken;
    std::size_t characters = next;
    std::uint32_t count = 1;
    if (sixteen_tokens(a, at, end)) {
      // A labelled dump line after it, begun below `most`: both a step.
      if (lines.labels_free && t.bytes + 16 < most && next < rest.text.size() &&
          a[next] == '/') {
        const Lines second{rest.text.substr(next), false, true};
        const std::size_t end2 = long_line_end(second);
        const std::size_t next2 = next_line_start(second, end2);
        const std::size_t at2 = tokens_start(a + next, end2);
        if (next2 != kNoNextLine && at2 != 0 &&
            sixteen_tokens(a + next, at2, end2) &&
            line.pair(a + at, a + next + at2, out + t.bytes)) {
          got = 32;
          characters = next + next2;
          count = 2;
        }
      }
      if (got == kNotTaken) got = line(a + at, out + t.bytes) ? 16 : kNotTaken;
    } else {
      got = dump_shaped_bytes(rest.text.substr(at, end - at), out + t.bytes);
    }
    if (got == kNotTaken || (t.lines > 0 && got == 0)) break;
    t.characters += characters;
    t.lines += count;
    t.bytes += static_cast<std::uint32_t>(got);
    rest.text.remove_prefix(characters);
    if (got == 0 || !lines.labels_free || t.bytes >= most ||
        rest.text.empty() || rest.text[0] != '/')
      break;
    end = long_line_end(rest);
  }
  return t;
}

#endif
