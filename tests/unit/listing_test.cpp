// Token conversion: hex digits in either case, leading zeros, and every
// kind of invalid token.
#include "listing.h"

#include <gtest/gtest.h>

namespace {

TEST(TokenValue, ValidAndInvalidTokens) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"00", 0},
      {"0F", 15},
      {"ff", 255},
      {"FF", 255},
      {"0ff", 255},
      {"00000041", 65},
      {"7", 7},
      {"a", 10},
      {std::string(100000, '0') + "41", 0x41},
      {"", kInvalidToken},
      {"100", kInvalidToken},
      {"0100", kInvalidToken},
      {"7FFF", kInvalidToken},
      {"8000", kInvalidToken},
      {"10000", kInvalidToken},
      {"FFFFFFFFFFFFFFFFFFFF", kInvalidToken},
      {"G1", kInvalidToken},
      {"1G", kInvalidToken},
      {";x", kInvalidToken},
      {"/1", kInvalidToken},
      {"\xd0\x90", kInvalidToken},
      {"4Z", kInvalidToken},
      {"g", kInvalidToken},
      {"@", kInvalidToken},
  };
  for (const auto &[token, value] : cases)
    EXPECT_EQ(token_value(token), value) << token.substr(0, 20);
}

} // namespace
