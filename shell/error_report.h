// The one way a run stops early below main: a Stop thrown here and caught
// once in run_program, which prints the run-time error report.
#pragma once

#include "console.h"
#include "error_codes.h"
#include "failure_positions.h"

enum class StopKind { error_report, break_key };

struct Stop {
  StopKind kind;
  ErrorCode code;
  FailurePosition position;
};

[[noreturn]] void raise_error(ErrorCode code, FailurePosition position);
[[noreturn]] void raise_break();

// End line, "Error", the code, " at pgm-ctr:", the position; no line end.
void print_error_report(Console &console, ErrorCode code,
                        FailurePosition position);
