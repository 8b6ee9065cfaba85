// The error code a call raises, for the unit tests of file access.
#pragma once

#include "stop.h"

#include <gtest/gtest.h>

constexpr FailurePosition kHere{1};

// The error code the call raises, or 0 when it raises none.
template <typename F> int code_of(F &&f) {
  try {
    f();
  } catch (const Stop &stop) {
    EXPECT_EQ(stop.kind, StopKind::error_report);
    return static_cast<int>(stop.code);
  }
  return 0;
}
