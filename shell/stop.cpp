// Raising a stop.
#include "stop.h"

#include "break_key.h"

void raise_error(ErrorCode code, FailurePosition position,
                 std::optional<std::string_view> subject, const char *reason) {
  throw Stop{StopKind::error_report, code, position, subject, reason};
}

void raise_break() {
  clear_break();
  throw Stop{StopKind::break_key, ErrorCode{}, FailurePosition{}, std::nullopt,
             nullptr};
}
