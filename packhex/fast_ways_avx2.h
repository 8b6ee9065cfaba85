// Fast ways (fast_ways.h) that convert 32 characters at a time with AVX2,
// for the processors that have it: runs of lines of one shape a fixed
// stride apart, each line as long as the first and each followed by the
// same line end and empty lines, and the dump line after a label. Each
// takes only lines of its shape, with the bytes the rule gives, and
// declines every other line, which the ways after it take.
// All are defined on every x86-64 build, so that the tests and the fuzzer
// run each; fast_ways.cpp lists them where the processor has AVX2.
#pragma once

#include "fast_ways.h"

#include <cstddef>

#ifdef __SSE2__
// Only where has_avx2().

// Dump lines of sixteen tokens (47 characters, or 48 with a separator
// after the last token), each followed by the line end, and the empty
// lines, that follow the first one; after any empty lines, which a read
// may have left at the start.
Taken dump_line_runs_avx2(const Lines &lines, std::size_t first_end, char *out,
                          std::size_t most);

// Lines of sixteen one-digit tokens (31 characters, or 32), the same way.
Taken digit_line_runs_avx2(const Lines &lines, std::size_t first_end, char *out,
                           std::size_t most);

// Lines of sixteen tokens padded with zeros to four or to eight
// characters (0041, 000000AB), one separator apart, the same way.
Taken padded_line_runs_avx2(const Lines &lines, std::size_t first_end,
                            char *out, std::size_t most);

// Lines of one token of two digits, a byte a line, ended by LF or by CR
// LF as the first one is: sixteen or eight lines at a time, so that the
// lines after the last whole group are left to byte_lines.
Taken byte_line_runs_avx2(const Lines &lines, std::size_t first_end, char *out,
                          std::size_t most);

// One line that begins with a label token, as dumphex --addresses writes
// it: the label passed over, one or more separators, then tokens of a dump
// line (dump_shaped_line.h), perhaps followed by a comment after the
// sixteenth, such as the text of --ascii. Only the first line of the lines
// given, whose label the caller checks; where the lines are labels_free,
// the lines of that shape after it too, up to one that gives no byte (an
// end label, which the caller must see).
Taken labelled_dump_line_avx2(const Lines &lines, std::size_t first_end,
                              char *out, std::size_t most);
#endif
