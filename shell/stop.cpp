// Raising a stop.
#include "stop.h"

void raise_error(ErrorCode code, FailurePosition position,
                 const std::string *subject, const char *reason) {
  throw Stop{StopKind::error_report, code, position, subject, reason};
}

void raise_break() {
  throw Stop{StopKind::break_key, ErrorCode{}, FailurePosition{}, nullptr,
             nullptr};
}
