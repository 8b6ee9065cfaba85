// dumphex's failure positions: one fixed number for each place whose
// operation can fail.
#pragma once

#include "stop.h"

namespace dump_position {
constexpr FailurePosition open_input{110};
// Standard output or standard error writes into the input.
constexpr FailurePosition input_streams{115};
// --skip, and the labels of a regular file whose place is not known: lseek.
constexpr FailurePosition find_input_place{120};
constexpr FailurePosition seek_input{122};     // --skip: lseek
constexpr FailurePosition seek_input_end{124}; // --skip: lseek
// --skip=-N: a read, whether bytes follow an end that lseek gives as 0.
constexpr FailurePosition probe_input_end{126};
constexpr FailurePosition skip_stream{130}; // --skip: read
// --diff=OLD: the old file, and the standard streams that write into it.
constexpr FailurePosition open_old{132};
constexpr FailurePosition old_streams{135};
constexpr FailurePosition open_output{140};
// An existing output replaced: the looks at it and its folder, the new
// file, the output's owner, group and mode given to it, the output's first
// descriptor closed.
constexpr FailurePosition look_at_output{141};
constexpr FailurePosition create_new_output{142};
constexpr FailurePosition keep_owner_and_mode{143};
constexpr FailurePosition close_first_output{144};
// The output is the terminal of standard output, under another name.
constexpr FailurePosition output_terminal{145};
constexpr FailurePosition read_record{150};
// --from: the image's records read whole, and the image held in memory.
constexpr FailurePosition read_image{152};
constexpr FailurePosition hold_image{154};
constexpr FailurePosition read_old{155}; // --diff=OLD
constexpr FailurePosition write_line{160};
constexpr FailurePosition write_line_end{170};
constexpr FailurePosition close_input{180};
constexpr FailurePosition close_old{185}; // --diff=OLD
constexpr FailurePosition close_output{190};
// The new file of a replaced output: fsync, then its rename over the output.
constexpr FailurePosition sync_output{192};
constexpr FailurePosition replace_output{194};
} // namespace dump_position
