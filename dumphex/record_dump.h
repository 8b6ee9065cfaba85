// The record dump: one dump line of 16 hex tokens per 16-byte record.
#pragma once

#include "record_input.h"
#include "run_frame.h"

#include <array>
#include <string>

constexpr std::size_t kDumpLineLength = 3 * kRecordLength;

// Two upper-case hex digits and a blank per byte: 48 characters.
void format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                      std::string &line);

// The conversion of dumphex: every record of the input, to its end, as a
// dump line; the last one is filled with zero bytes.
int dump_records(Run &run, const FileNames &names);
