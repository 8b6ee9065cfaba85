// packhex's failure positions: one fixed number for each place whose
// operation can fail.
#pragma once

#include "stop.h"

namespace pack_position {
constexpr FailurePosition open_input{210};
// Standard output or standard error writes into the input.
constexpr FailurePosition input_streams{215};
constexpr FailurePosition open_output{220};
// An existing output replaced: the looks at it and its folder, the new
// file, the output's owner, group and mode given to it, the output's first
// descriptor closed.
constexpr FailurePosition look_at_output{221};
constexpr FailurePosition create_new_output{222};
constexpr FailurePosition keep_owner_and_mode{223};
constexpr FailurePosition close_first_output{224};
// The output is standard output's terminal or the controlling terminal.
constexpr FailurePosition output_terminal{225};
constexpr FailurePosition open_target{226}; // --patch: the file written into
constexpr FailurePosition end_test{230};
constexpr FailurePosition read_line{240};
constexpr FailurePosition convert_line{245}; // a line's token and its bytes
constexpr FailurePosition write_block{250};
constexpr FailurePosition hold_region{252}; // --patch: a region in memory
constexpr FailurePosition seek_region{254}; // --patch: lseek to its offset
constexpr FailurePosition write_region{256};
// --to: the records of the image made in memory (their bytes go out at
// write_block).
constexpr FailurePosition make_records{258};
constexpr FailurePosition close_input{260};
constexpr FailurePosition close_output{270};
// The new file of a replaced output: fsync, and its rename over the output.
constexpr FailurePosition sync_output{272};
constexpr FailurePosition replace_output{274};
} // namespace pack_position
