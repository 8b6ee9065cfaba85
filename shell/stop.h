// The one way a run stops early below main: a Stop, thrown here for an
// error or by raise_break (break_key.h), and caught once by the run frame,
// which prints the run-time error report.
#pragma once

#include "error_codes.h"

#include <optional>
#include <string_view>

// The place in a program whose operation failed, shown after " at pgm-ctr:".
// Each program numbers its own places; the run frame has one of its own.
enum class FailurePosition : int {};

enum class StopKind { error_report, break_key };

// The reason given for running out of memory, wherever it happens.
constexpr const char *kOutOfMemory = "out of memory";

struct Stop {
  StopKind kind;
  ErrorCode code;
  FailurePosition position;
  // For the line on standard error: the name of the file concerned (a name
  // from the command line, which outlives the stop), or none; and why, as
  // strerror gives it or in the programs' own words.
  std::optional<std::string_view> subject;
  const char *reason;
};

[[noreturn]] void raise_error(ErrorCode code, FailurePosition position,
                              std::optional<std::string_view> subject,
                              const char *reason);
