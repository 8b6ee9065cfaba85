// The dump loop of dumphex: the input, a record or a piece of records at a
// time, into dump lines.
#pragma once

#include "dump_lines.h"
#include "dump_options.h"
#include "record_input.h"
#include "run_frame.h"

#include <cstddef>

// How a pass goes: the one loop takes its sizes from here.
struct DumpPace {
  std::size_t piece; // the most bytes a read asks for
  // Each read is topped up until it holds `piece` bytes or meets the end.
  bool whole_pieces;
  // Each line goes out in two writes, its characters and then its line end;
  // else the lines of a piece go out in one.
  bool line_by_line;
};

// A record a read and a line in two writes: the calls of the DOS program
// the format comes from, which the fault tests and the benchmark floors
// count.
constexpr DumpPace kRecordDump{kRecordLength, true, true};
// --buffered: large reads, the lines of each read in one write. A pipe
// hands out at most this much a read anyway; a record cut by a read waits
// for the next.
constexpr DumpPace kBufferedDump{65536, false, false};

// The room a pass works in: its piece, after the bytes of a record that a
// read cut, and the lines of the piece's records.
constexpr std::size_t pass_room(const DumpPace &pace) {
  return kRecordLength + pace.piece +
         dump_lines_room(pace.piece / kRecordLength + 1);
}

// The conversion of dumphex: every record of the input (or of the part
// --skip and --length give), to its end, as a dump line; the last one is
// filled with zero bytes unless --exact. With --addresses the end label
// follows. A break is taken after a write; a read that waits ends at once.
int dump_listing(Run &run, const DumpSettings &settings,
                 const FileNames &names);
