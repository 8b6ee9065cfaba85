// Line labels: the sixteen digits of an address made at once, and only
// those that count kept, shifted down in the register.
#include "line_label.h"

#include "address_label.h"
#include "hex_digits.h"
#include "vector_lanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

std::size_t put_line_label_by_digits(std::uint64_t address, std::size_t least,
                                     char *out) {
  AddressBuffer room;
  std::string_view digits = address_digits(address, room);
  const std::size_t zeros = least > digits.size() ? least - digits.size() : 0;
  out[0] = '/';
  std::memset(out + 1, '0', zeros);
  std::memcpy(out + 1 + zeros, digits.data(), digits.size());
  const std::size_t width = zeros + digits.size();
  out[1 + width] = ':';
  out[2 + width] = ' ';
  return width + 3;
}

#ifdef __SSE2__
// The address's bytes, most significant first, split into nibbles and
// looked up: sixteen digits with the leading zeros, of which the last
// `width` are moved to the front.
__attribute__((target("ssse3"))) std::size_t
put_line_label_ssse3(std::uint64_t address, std::size_t least, char *out) {
  const std::size_t width = std::max(
      least,
      (64 - static_cast<std::size_t>(std::countl_zero(address)) + 3) / 4);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(
      __builtin_bswap64(address))); // most significant byte in lane 0
  __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  __m128i low = _mm_and_si128(bytes, nibble);
  // The sixteen digits, without the terminating zero.
  const __m128i sixteen =
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(kHexDigits));
  __m128i digits = _mm_shuffle_epi8(sixteen, _mm_unpacklo_epi8(high, low));
  digits = _mm_shuffle_epi8(digits, load(kLaneShifts[16 - width]));
  out[0] = '/';
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 1), digits);
  out[1 + width] = ':';
  out[2 + width] = ' ';
  return width + 3;
}
#endif
