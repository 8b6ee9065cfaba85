// dumphex --buffered: the listing of the line-by-line dump, made from large
// reads and written once a read, so that a large file costs little more
// than its reads and writes.
#pragma once

#include "dump_options.h"
#include "run_frame.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The input is read this many bytes a read; a record cut by a read waits
// for the next. A pipe hands out at most this much a read anyway.
constexpr std::size_t kDumpReadPiece = 65536;

// What every line of a dump holds besides its tokens.
struct LineShape {
  bool addresses = false;    // a label "/0100: " before the tokens
  bool text = false;         // "; |", the text column and "|" after them
  std::string_view line_end; // "\r\n", or "\n" with --lf
};

// The characters of the lines of `count` whole records at most.
std::size_t dump_lines_room(std::size_t count, const LineShape &shape);

// The dump lines of `count` whole records of 16 bytes, one after another
// from `records`, the first at `address`, at out (dump_lines_room(count)):
// each exactly as format_dump_line and its line end make it. Gives the
// number of characters written.
std::size_t put_dump_lines(const unsigned char *records, std::size_t count,
                           std::uint64_t address, const LineShape &shape,
                           char *out);

// The conversion of dumphex --buffered. After each read the lines of the
// records it completes go out in one write, so that nothing converted waits
// while a read waits (a pipe, a terminal); after the end the last short
// line and the end label in one more. A break is taken after a write.
int dump_buffered(Run &run, const DumpSettings &settings,
                  const FileNames &names);
