// Token conversion: hex digits in either case, leading zeros, and every
// kind of invalid token.
#include "listing_line.h"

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
      {"", kNotAHexDigit},
      {"100", kValueOverFF},
      {"0100", kValueOverFF},
      {"7FFF", kValueOverFF},
      {"8000", kValueOverFF},
      {"10000", kValueOverFF},
      {"FFFFFFFFFFFFFFFFFFFF", kValueOverFF},
      {"100G", kNotAHexDigit}, // a character that is no digit wins
      {"G1", kNotAHexDigit},
      {"1G", kNotAHexDigit},
      {";x", kNotAHexDigit},
      {"/1", kNotAHexDigit},
      {"\xd0\x90", kNotAHexDigit},
      {"4Z", kNotAHexDigit},
      {"g", kNotAHexDigit},
      {"@", kNotAHexDigit},
  };
  for (const auto &[token, value] : cases)
    EXPECT_EQ(token_value(token), value) << token.substr(0, 20);
}

TEST(TokenValue, FaultsAndTheTokenAsStandardErrorShowsIt) {
  EXPECT_STREQ(token_fault(token_value("4Z")), "not a hex digit");
  EXPECT_STREQ(token_fault(token_value("100")), "value over FF");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"4Z", "4Z"},
      {"\xd0\x90", "\\xD0\\x90"},
      {"a\x7f\\", "a\\x7F\\x5C"},
      {std::string(40, 'g'), std::string(40, 'g')},
      {std::string(41, 'g'), std::string(40, 'g') + "..."},
      {std::string(39, 'g') + "\xff\xff", std::string(39, 'g') + "\\xFF..."},
  };
  for (const auto &[token, shown] : cases)
    EXPECT_EQ(shown_token(token), shown) << token;
}

} // namespace
