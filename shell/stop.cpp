// Raising a stop.
#include "stop.h"

void raise_error(ErrorCode code, FailurePosition position) {
  throw Stop{StopKind::error_report, code, position};
}

void raise_break() {
  throw Stop{StopKind::break_key, ErrorCode{}, FailurePosition{}};
}
