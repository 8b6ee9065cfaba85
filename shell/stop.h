// The one way a run stops early below main: a Stop thrown here and caught
// once by the run frame, which prints the run-time error report.
#pragma once

#include "error_codes.h"

// The place in a program whose operation failed, shown after " at pgm-ctr:".
// Each program numbers its own places; the run frame has one of its own.
enum class FailurePosition : int {};

enum class StopKind { error_report, break_key };

struct Stop {
  StopKind kind;
  ErrorCode code;
  FailurePosition position;
};

[[noreturn]] void raise_error(ErrorCode code, FailurePosition position);
[[noreturn]] void raise_break();
