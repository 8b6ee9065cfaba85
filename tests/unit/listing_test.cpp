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

// Tokens of one and two characters take a shorter way than longer ones.
TEST(TokenValue, OneAndTwoCharacterTokensAtTheEdges) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"0", 0},
      {"9", 9},
      {"A", 10},
      {"f", 15},
      {"F", 15},
      {"00", 0},
      {"09", 9},
      {"10", 16},
      {"9A", 0x9A},
      {"aF", 0xAF},
      {"FF", 255},
      {"g", kNotAHexDigit},
      {"G", kNotAHexDigit},
      {"/", kNotAHexDigit}, // the bytes just below and above the digits
      {":", kNotAHexDigit},
      {"@", kNotAHexDigit},
      {"`", kNotAHexDigit},
      {"\xff", kNotAHexDigit},
      {"1g", kNotAHexDigit},
      {"g1", kNotAHexDigit},
      {"gg", kNotAHexDigit},
      {"F:", kNotAHexDigit},
      {std::string("0\0", 2), kNotAHexDigit},
      {"0FF", 255},
      {"FFF", kValueOverFF},
      {"100", kValueOverFF},
      {"00F", 15},
  };
  for (const auto &[token, value] : cases)
    EXPECT_EQ(token_value(token), value) << token;
}

// Every token of one or two bytes gives what the longer way gives for it
// with two leading zeros, which do not change a value or make one invalid.
TEST(TokenValue, ShortTokensAgreeWithTheLongWay) {
  std::vector<std::string> tokens;
  for (int a = 0; a < 256; ++a) {
    tokens.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b)
      tokens.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  int bytes = 0;
  for (const std::string &token : tokens) {
    int value = token_value(token);
    ASSERT_EQ(value, token_value("00" + token))
        << testing::PrintToString(token);
    ASSERT_NE(value, kValueOverFF);
    bytes += value >= 0;
  }
  EXPECT_EQ(bytes, 22 + 22 * 22); // the hex digits in either case
}

} // namespace
