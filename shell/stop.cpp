// Raising a stop.
#include "stop.h"

#include "break_key.h"
#include "spare_memory.h"

void raise_error(ErrorCode code, FailurePosition position,
                 std::optional<std::string_view> subject, const char *reason) {
  give_back_spare_memory(); // for the throw
  throw Stop{StopKind::error_report, code, position, subject, reason};
}

void raise_break() {
  clear_break();
  give_back_spare_memory();
  throw Stop{StopKind::break_key, ErrorCode{}, FailurePosition{}, std::nullopt,
             nullptr};
}
