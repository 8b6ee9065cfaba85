// The record dump: one dump line of 16 hex tokens per 16-byte record, with
// the address of its first byte before it and its bytes as text after it
// when asked for.
#pragma once

#include "dump_options.h"
#include "output_file.h"
#include "record_input.h"
#include "run_frame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The longest line: a label "/" of 16 digits ": ", 16 tokens, and the text
// column "; |", 16 characters and "|".
constexpr std::size_t kLongestDumpLine =
    1 + 16 + 2 + 3 * kRecordLength + 3 + kRecordLength + 1;

// The dump line of the first `count` bytes of the record (16, unless
// --exact shortens the last line), built in `buffer`, which holds
// kLongestDumpLine characters: the label of `address` and a blank if there
// is one; two upper-case hex digits and a blank per byte; with `text`,
// three blanks for each token a short line lacks, "; |", the bytes as text
// and "|".
std::string_view
format_dump_line(const std::array<unsigned char, kRecordLength> &record,
                 std::size_t count, std::optional<std::uint64_t> address,
                 bool text, char *buffer);
// The line that ends a listing with addresses: the label of the address
// past its last byte, "/1500:", and no blank.
std::string_view format_end_label(std::uint64_t address, char *buffer);

// The two loops of a line, each giving the end of what it wrote: the
// tokens "XX " of the bytes, and the bytes as text, 20h to 7Eh as
// themselves and every other as ".".
char *put_tokens(const unsigned char *bytes, std::size_t count, char *at);
char *put_text(const unsigned char *bytes, std::size_t count, char *at);

// Opens the input, passes what --skip asks for and bounds the part by
// --length, then opens the output: the start of every dump.
void open_dump_files(RecordInput &input, OutputFile &output, const Run &run,
                     const DumpSettings &settings, const FileNames &names);

// The conversion of dumphex: every record of the input (or of the part
// --skip and --length give), to its end, as a dump line; the last one is
// filled with zero bytes unless --exact. With --addresses the end label
// follows.
int dump_records(Run &run, const DumpSettings &settings,
                 const FileNames &names);
