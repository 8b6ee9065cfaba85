// The hex tokens of dump lines, "XX " a byte in upper case, for one record
// or many at once. A dump is mostly these, so they are made with SSSE3
// where the processor has it (a run-time check: x86-64 promises SSE2
// only), with SSE2 on other x86-64, and with a table of the digit pairs
// elsewhere and in a build without the fast paths. All ways are defined on
// every build that can compile them, so that the tests run each.
#pragma once

#include "record_input.h"

#include <cstddef>

// The tokens of one whole record.
constexpr std::size_t kTokenRunLength = 3 * kRecordLength;

// The token runs of `count` records of 16 bytes each, one after another
// from `records`: record i's 48 characters at out + i * stride, stride at
// least 48. The characters between the runs are left as they are, for the
// caller's labels and line ends.
void put_record_tokens(const unsigned char *records, std::size_t count,
                       char *out, std::size_t stride);

// The ways put_record_tokens may take, for the tests and the timing.
void put_record_tokens_by_table(const unsigned char *records, std::size_t count,
                                char *out, std::size_t stride);
#ifdef __SSE2__
void put_record_tokens_sse2(const unsigned char *records, std::size_t count,
                            char *out, std::size_t stride);
// Only where has_ssse3().
void put_record_tokens_ssse3(const unsigned char *records, std::size_t count,
                             char *out, std::size_t stride);
#endif
