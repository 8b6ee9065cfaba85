// Exit statuses of both programs. A run-time error report exits with its
// error code instead (see error_codes.h).
#pragma once

#include "error_codes.h"

constexpr int kExitSuccess = 0;      // the conversion ran to its end
constexpr int kExitInvalidInput = 1; // packhex printed the invalid-input text
constexpr int kExitUsage = 2;        // the command line was not two names
// The start-up memory message: the code of running out of memory.
constexpr int kExitNoMemory = static_cast<int>(ErrorCode::no_memory);
// A run that a signal ended: the process then dies by that signal instead,
// which the shell shows as 128 and its number (130 for Ctrl+C).
constexpr int kExitBreak = 130;
