// Exit statuses of both programs. A run-time error report exits with its
// error code instead (see error_codes.h).
#pragma once

constexpr int kExitSuccess = 0;      // the conversion ran to its end
constexpr int kExitInvalidInput = 1; // packhex printed the invalid-input text
constexpr int kExitUsage = 2;        // the command line was not two names
constexpr int kExitNoMemory = 14;    // the start-up memory message
constexpr int kExitBreak = 130;      // packhex ended on the break key
