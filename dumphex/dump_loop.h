// The dump loop of dumphex: the input, a record or a piece of records at a
// time, into dump lines.
#pragma once

#include "dump_lines.h"
#include "dump_options.h"
#include "record_input.h"
#include "run_frame.h"

#include <algorithm>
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

// Room before a piece for the bytes of a line that a read cut: a line of
// --anchored at most.
constexpr std::size_t kHeldRoom = kLongestAnchoredLine;

// The room of a pass's bytes: its piece after the bytes held, and for
// --diff the old file's bytes beside them; a multiple of 64, so that the
// lines after them begin where the vector stores and the search of their
// line ends go fastest.
constexpr std::size_t pass_bytes_room(const DumpPace &pace, LineCut cut) {
  const std::size_t bytes =
      (cut == LineCut::changes ? 2 : 1) * (kHeldRoom + pace.piece);
  return (bytes + 63) / 64 * 64;
}

// The room a pass works in: its bytes, and the lines made of them.
constexpr std::size_t pass_room(const DumpPace &pace, LineCut cut) {
  return pass_bytes_room(pace, cut) +
         piece_lines_room(kHeldRoom + pace.piece, cut);
}

// The most room a pass of the pace takes, whatever its lines.
constexpr std::size_t pass_room(const DumpPace &pace) {
  std::size_t most = 0;
  for (LineCut cut : {LineCut::records, LineCut::anchored, LineCut::changes})
    most = std::max(most, pass_room(pace, cut));
  return most;
}

// The conversion of dumphex: every record of the input (or of the part
// --skip and --length give), to its end, as a dump line; the last one is
// filled with zero bytes unless --exact. With --addresses the end label
// follows. --anchored cuts the lines where the bytes say; --diff lists
// only the records that differ from the old file's. A break is taken
// after a write; a read that waits ends at once. A skip from the end of an
// input that has none is refused with the status of a usage problem.
int dump_listing(Run &run, const DumpSettings &settings,
                 const FileNames &names);
