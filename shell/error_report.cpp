// Raising a stop and printing the run-time error report.
#include "error_report.h"

void raise_error(ErrorCode code, FailurePosition position) {
  throw Stop{StopKind::error_report, code, position};
}

void raise_break() {
  throw Stop{StopKind::break_key, ErrorCode{}, FailurePosition{}};
}

void print_error_report(Console &console, ErrorCode code,
                        FailurePosition position) {
  end_line(console);
  print_item(console, "Error");
  print_number(console, static_cast<int>(code));
  print_item(console, " at pgm-ctr:");
  print_number(console, static_cast<int>(position));
}
