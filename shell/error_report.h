// The run-time error report as the screen shows it.
#pragma once

#include "console.h"
#include "stop.h"

// End line, "Error", the code, " at pgm-ctr:", the position; no line end.
void print_error_report(Console &console, ErrorCode code,
                        FailurePosition position);
