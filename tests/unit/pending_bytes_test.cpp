// The pending bytes: room made in place keeps every byte taken before, from
// a buffer that holds none yet, through each growth.
#include "pending_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PendingBytes, KeepTheirBytesThroughEveryGrowth) {
  PendingBytes pending; // no buffer yet, as the first line may find it
  std::string expected;
  for (std::size_t i = 0; i < 3000; ++i) {
    // One byte at a time, and now and then a run that needs more room than
    // doubling gives.
    std::size_t n = i % 500 == 7 ? 5000 : 1;
    char *room = room_for(pending, n);
    for (std::size_t k = 0; k < n; ++k) {
      room[k] = static_cast<char>('A' + (i + k) % 26);
      expected += static_cast<char>('A' + (i + k) % 26);
    }
    pending.size += n;
    ASSERT_GE(pending.capacity, pending.size);
    ASSERT_TRUE(pending_view(pending) == expected) << "after " << i;
  }
}

} // namespace
