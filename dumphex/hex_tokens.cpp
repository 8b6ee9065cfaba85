// Hex tokens: a table of the 256 digit pairs, and the vector ways, which
// make a record's 48 characters in three 16-byte stores.
#include "hex_tokens.h"

#include "cpu_check.h"
#include "hex_digits.h"

#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// The two digits of every byte value, as they are written.
constexpr auto kPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t b = 0; b < 256; ++b)
    pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 0xF]};
  return pairs;
}();

void put_tokens_by_table(const unsigned char *bytes, std::size_t count,
                         char *out) {
  for (std::size_t i = 0; i < count; ++i, out += 3) {
    std::memcpy(out, kPairs[bytes[i]].data(), 2);
    out[2] = ' ';
  }
}

#ifdef __SSE2__

using Lanes = std::array<char, 16>;

// Where each character of a run's three 16-byte pieces comes from: token k
// of the run is characters 3k (high digit), 3k + 1 (low digit) and 3k + 2
// (the blank). `from(k, digit)` names the source lane; -1 (a lane with bit
// 7 set) gives zero in a shuffle, where the blank is put in.
template <typename From> constexpr std::array<Lanes, 3> run_lanes(From from) {
  std::array<Lanes, 3> lanes{};
  for (int piece = 0; piece < 3; ++piece)
    for (int i = 0; i < 16; ++i) {
      int at = 16 * piece + i;
      lanes[static_cast<std::size_t>(piece)][static_cast<std::size_t>(i)] =
          static_cast<char>(at % 3 == 2 ? -1 : from(at / 3, at % 3));
    }
  return lanes;
}

// The blanks of the three pieces, and zero where a digit goes.
constexpr std::array<Lanes, 3> kBlanks = [] {
  std::array<Lanes, 3> blanks{};
  for (std::size_t at = 0; at < 48; ++at)
    blanks[at / 16][at % 16] = at % 3 == 2 ? ' ' : 0;
  return blanks;
}();

__m128i load(const Lanes &lanes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes.data()));
}

void store(char *at, __m128i piece) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(at), piece);
}

#endif

} // namespace

void put_record_tokens_by_table(const unsigned char *records, std::size_t count,
                                char *out, std::size_t stride) {
  for (std::size_t r = 0; r < count; ++r)
    put_tokens_by_table(records + r * kRecordLength, kRecordLength,
                        out + r * stride);
}

#ifdef __SSE2__

// The digits by arithmetic ('0' + n, and 7 more from 10 on), paired by
// interleaving, and each pair widened to four bytes with the blank and a
// zero; the zeros are then squeezed out by shifts, twelve characters a
// piece.
void put_record_tokens_sse2(const unsigned char *records, std::size_t count,
                            char *out, std::size_t stride) {
  constexpr int kHighByte = static_cast<int>(0xFF000000u);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i seven = _mm_set1_epi8(7);
  const __m128i blank = _mm_set1_epi16(' ');
  const __m128i three = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
  const __m128i next_three =
      _mm_set_epi32(0xFFFF, kHighByte, 0xFFFF, kHighByte);
  const __m128i six_low = _mm_set_epi32(0, 0, 0xFFFF, -1);
  for (std::size_t r = 0; r < count; ++r) {
    __m128i bytes = _mm_loadu_si128(
        reinterpret_cast<const __m128i *>(records + r * kRecordLength));
    __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    __m128i low = _mm_and_si128(bytes, nibble);
    high = _mm_add_epi8(_mm_add_epi8(high, zero),
                        _mm_and_si128(_mm_cmpgt_epi8(high, nine), seven));
    low = _mm_add_epi8(_mm_add_epi8(low, zero),
                       _mm_and_si128(_mm_cmpgt_epi8(low, nine), seven));
    __m128i pairs[2] = {_mm_unpacklo_epi8(high, low),
                        _mm_unpackhi_epi8(high, low)};
    char *at = out + r * stride;
    for (int q = 0; q < 4; ++q) {
      __m128i half = pairs[q / 2];
      // Four pairs, each "XY" blank 0, then in each 64-bit lane the second
      // token moved down over the first one's zero.
      __m128i wide = q % 2 == 0 ? _mm_unpacklo_epi16(half, blank)
                                : _mm_unpackhi_epi16(half, blank);
      __m128i lanes =
          _mm_or_si128(_mm_and_si128(wide, three),
                       _mm_and_si128(_mm_srli_epi64(wide, 8), next_three));
      // The high lane's six characters after the low lane's six.
      __m128i twelve =
          _mm_or_si128(_mm_and_si128(lanes, six_low),
                       _mm_srli_si128(_mm_andnot_si128(six_low, lanes), 2));
      if (q < 3) {
        store(at + 12 * q, twelve); // the next store covers the last four
      } else {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(at + 36), twelve);
        int last = _mm_cvtsi128_si32(_mm_srli_si128(twelve, 8));
        std::memcpy(at + 44, &last, 4);
      }
    }
  }
}

// Each nibble looked up in a register of the sixteen digits, then the 48
// characters shuffled out of the digit pairs, the blanks put in by OR.
__attribute__((target("ssse3"))) void
put_record_tokens_ssse3(const unsigned char *records, std::size_t count,
                        char *out, std::size_t stride) {
  // Pair k of the first half is lanes 2k, 2k + 1 (tokens 0 to 7); the
  // second half holds tokens 8 to 15.
  static constexpr auto kFirst = run_lanes(
      [](int token, int digit) { return token < 8 ? 2 * token + digit : -1; });
  static constexpr auto kSecond = run_lanes([](int token, int digit) {
    return token >= 8 ? 2 * (token - 8) + digit : -1;
  });
  const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i *>(
      kHexDigits)); // the sixteen, without the terminating zero
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i first[3] = {load(kFirst[0]), load(kFirst[1]), load(kFirst[2])};
  const __m128i second[3] = {load(kSecond[0]), load(kSecond[1]),
                             load(kSecond[2])};
  const __m128i blanks[3] = {load(kBlanks[0]), load(kBlanks[1]),
                             load(kBlanks[2])};
  for (std::size_t r = 0; r < count; ++r) {
    __m128i bytes = _mm_loadu_si128(
        reinterpret_cast<const __m128i *>(records + r * kRecordLength));
    __m128i high = _mm_shuffle_epi8(
        digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
    __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(bytes, nibble));
    __m128i pairs0 = _mm_unpacklo_epi8(high, low);
    __m128i pairs1 = _mm_unpackhi_epi8(high, low);
    char *at = out + r * stride;
    // The first piece holds tokens 0 to 5, the last 10 to 15: one half
    // each; the middle one takes from both.
    store(at, _mm_or_si128(_mm_shuffle_epi8(pairs0, first[0]), blanks[0]));
    store(at + 16,
          _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(pairs0, first[1]),
                                    _mm_shuffle_epi8(pairs1, second[1])),
                       blanks[1]));
    store(at + 32,
          _mm_or_si128(_mm_shuffle_epi8(pairs1, second[2]), blanks[2]));
  }
}

#endif

void put_record_tokens(const unsigned char *records, std::size_t count,
                       char *out, std::size_t stride) {
#if HEXPAIR_FAST_PATHS && defined(__SSE2__)
  if (has_ssse3())
    put_record_tokens_ssse3(records, count, out, stride);
  else
    put_record_tokens_sse2(records, count, out, stride);
#else
  put_record_tokens_by_table(records, count, out, stride);
#endif
}
