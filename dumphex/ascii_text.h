// The bytes of dump lines as text, for --ascii: each byte from 20h to 7Eh
// as itself, every other as ".", for one record or many at once. SSE2,
// which every x86-64 has, makes sixteen at a time; other machines, and a
// build without the fast paths, take a byte at a time. Both ways are
// defined where they compile, so that the tests run each.
#pragma once

#include "record_input.h"

#include <cstddef>

// The character that stands for a byte in the text.
constexpr char shown_character(unsigned char b) {
  return b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
}

// The texts of `count` records of 16 bytes each, one after another from
// `records`: record i's 16 characters at out + i * stride, stride at least
// 16. The characters between them are left as they are.
void put_record_texts(const unsigned char *records, std::size_t count,
                      char *out, std::size_t stride);

// The ways put_record_texts may take, for the tests and the timing.
void put_record_texts_bytewise(const unsigned char *records, std::size_t count,
                               char *out, std::size_t stride);
#ifdef __SSE2__
void put_record_texts_sse2(const unsigned char *records, std::size_t count,
                           char *out, std::size_t stride);
#endif
