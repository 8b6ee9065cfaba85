// Whole dump lines made with AVX2, for the processors that have it: the
// label, the tokens, the text and the line end of two records at a time,
// each line in a few stores of 32 bytes, in one pass over the records.
// Defined on every x86-64 build, so that the tests run it; dump_lines.cpp
// takes it where the processor has AVX2.
#pragma once

#include "dump_lines.h"

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
// Only where has_avx2(). The lines of `count` whole records from
// `address` on, whose labels (with shape.addresses) all have `digits`
// digits, each `stride` characters with its line end, at out, as
// put_dump_lines writes them, and nothing past them. False, with nothing
// written, for labels of more than 13 digits, which it leaves to the other
// ways.
bool put_dump_lines_avx2(const unsigned char *records, std::size_t count,
                         std::uint64_t address, std::size_t digits,
                         std::size_t stride, const LineShape &shape, char *out);
#endif
