// Raising the stop of an error.
#include "stop.h"

#include "spare_memory.h"

void raise_error(ErrorCode code, FailurePosition position,
                 std::optional<std::string_view> subject, const char *reason) {
  give_back_spare_memory(); // for the throw
  throw Stop{StopKind::error_report, code, position, subject, reason};
}
