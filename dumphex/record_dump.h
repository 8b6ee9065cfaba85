// The record dump: one dump line of 16 hex tokens per 16-byte record, with
// the address of its first byte before it when asked for.
#pragma once

#include "dump_options.h"
#include "record_input.h"
#include "run_frame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The longest line: a label "/" of 16 digits ": ", and 16 tokens.
constexpr std::size_t kLongestDumpLine = 1 + 16 + 2 + 3 * kRecordLength;

// The dump line of the first `count` bytes of the record (16, unless
// --exact shortens the last line), after the label of `address` if there is
// one: two upper-case hex digits and a blank per byte, built in `room`,
// which holds kLongestDumpLine characters.
std::string_view
format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                 std::size_t count, std::optional<std::uint64_t> address,
                 char *room);

// The conversion of dumphex: every record of the input, to its end, as a
// dump line; the last one is filled with zero bytes unless --exact.
int dump_records(Run &run, const DumpSettings &settings,
                 const FileNames &names);
