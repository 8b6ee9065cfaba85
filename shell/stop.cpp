// Raising the stop of an error.
#include "stop.h"

void raise_error(ErrorCode code, FailurePosition position,
                 std::optional<std::string_view> subject, const char *reason) {
  throw Stop{StopKind::error_report, code, position, subject, reason};
}
