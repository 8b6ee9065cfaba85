// packhex --buffered's fast way through a large chunk: the lines that lie
// whole in it, one after another without a call per line to the reader.
// A dump-shaped line goes by the fast conversion, found without a search
// for its end where it is as long as one of the two lines before; a line
// of tokens with leading zeros by a loop of its own; any other by the line
// rule (take_line_bytes). For every line it takes it gives what the
// listing loop gives; a line it cannot take is left to that loop.
#pragma once

#include "line_input.h"
#include "pending_bytes.h"

#include <cstddef>
#include <cstdint>

// What the way learns from one line for the next.
struct ChunkGuess {
  std::size_t length = 0; // of the line before, tried first as the next one
  std::size_t before = 0; // of the one before it, tried next
  // Lines left to go by the rule alone before the fast conversion is tried
  // again, after a line that it did not take.
  unsigned rule_only = 0;
};

// Where --check-addresses asks for it, the address of the first pending
// byte, so that each line's label is checked against its own address.
struct LabelCheck {
  bool on = false;
  std::uint64_t first_pending = 0;
};

// Takes lines of one token of two digits, a byte a line, from the chunk
// as long as they come with line ends as long as the first one's, under
// the same terms as take_chunk_lines; gives the number taken. The plain
// run takes such lines so too.
std::size_t take_column_lines(LineInput &f, PendingBytes &pending,
                              std::size_t block);

// Takes lines from the chunk while the pending bytes are fewer than
// `block`, each line only when its line end and the byte after it lie in
// the chunk and that byte is no end mark (so that the line is not the
// last), and only when it is valid: a line with a fault is left, with
// nothing of it pending. Gives the number of lines taken.
std::size_t take_chunk_lines(LineInput &f, PendingBytes &pending,
                             std::size_t block, ChunkGuess &guess,
                             const LabelCheck &check);
