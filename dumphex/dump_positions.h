// dumphex's failure positions: one fixed number for each place whose
// operation can fail.
#pragma once

#include "stop.h"

namespace dump_position {
constexpr FailurePosition open_input{110};
// Standard output or standard error writes into the input.
constexpr FailurePosition input_streams{120};
constexpr FailurePosition open_output{140};
// The output is the terminal of standard output, under another name.
constexpr FailurePosition output_terminal{145};
constexpr FailurePosition read_record{150};
constexpr FailurePosition write_line{160};
constexpr FailurePosition write_line_end{170};
constexpr FailurePosition close_input{180};
constexpr FailurePosition close_output{190};
} // namespace dump_position
