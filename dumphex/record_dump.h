// The record dump: one dump line of 16 hex tokens per 16-byte record.
#pragma once

#include "run_frame.h"

#include <array>
#include <cstdint>
#include <string>

constexpr std::uint64_t kMaxRecordCount = 32767; // a 16-bit count
constexpr std::size_t kDumpLineLength = 3 * kRecordLength;

// Records needed for every byte of the input: the last one is filled with
// zero bytes.
std::uint64_t record_count(std::uint64_t input_length);

// Two upper-case hex digits and a blank per byte: 48 characters.
void format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                      std::string &line);

// The conversion of dumphex: every record of the input as a dump line; an
// input of more than kMaxRecordCount records stops with error 6.
int dump_records(Run &run, const FileNames &names);
