// Address labels: which label tokens are addresses, their values, and the
// digits dumphex writes.
#include "address_label.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressLabel, WhichLabelsAreAddressesAndTheirValues) {
  struct Case {
    std::string token;
    bool address;
    std::optional<std::uint64_t> value; // for an address
  };
  const std::vector<Case> cases = {
      {"/0100:", true, 0x100},
      {"/0100", true, 0x100}, // the colon may go
      {"/a0Ff:", true, 0xA0FF},
      {"/0", true, 0},
      {"/FFFFFFFFFFFFFFFF:", true, 0xFFFFFFFFFFFFFFFF},
      {"/00000000000000000001:", true, 1}, // leading zeros past 16 digits
      {"/10000000000000000:", true, std::nullopt}, // over 64 bits
      {"/", false, std::nullopt},
      {"/:", false, std::nullopt},
      {"/start:", false, std::nullopt},
      {"/x1", false, std::nullopt},
      {"/01::", false, std::nullopt},
      {"/0x100:", false, std::nullopt},
      {"0100:", false, std::nullopt}, // no slash: no label at all
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(is_address_label(c.token), c.address);
    if (c.address) {
      EXPECT_EQ(label_address(c.token), c.value);
    }
  }
}

// An address label that lost the blank after its colon; every other label
// is an address label or a name.
TEST(AddressLabel, WhichHaveTextJoinedToThem) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/0102:ba", true}, {"/0102::", true},  {"/0:x", true},
      {"/FFFF:;", true},  {"/0102:", false},  {"/0102", false},
      {"/:x", false},     {"/beef_1", false}, {"/add_loop", false},
      {"/0102x", false},  {"/01x:ba", false}, {"/start:x", false},
      {"0102:ba", false}, {"/", false},
  };
  for (const auto &[token, joined] : cases) {
    SCOPED_TRACE(token);
    EXPECT_EQ(has_text_joined(token), joined);
    if (joined) {
      EXPECT_FALSE(is_address_label(token));
    }
  }
}

TEST(AddressLabel, HexNumbers) {
  EXPECT_EQ(hex_number("0"), 0u);
  EXPECT_EQ(hex_number("09afAF"), 0x09AFAFu);
  EXPECT_EQ(hex_number(""), std::nullopt);
  EXPECT_EQ(hex_number("g"), std::nullopt);
  EXPECT_EQ(hex_number("1G"), std::nullopt);
  EXPECT_EQ(hex_number("/"), std::nullopt); // the bytes around the digits
  EXPECT_EQ(hex_number(":"), std::nullopt);
  EXPECT_EQ(hex_number("@"), std::nullopt);
  EXPECT_EQ(hex_number("`"), std::nullopt);
}

TEST(AddressLabel, DigitsAreUpperCaseAndFourAtLeast) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0000"},          {0xA, "000A"},
      {0xFFF0, "FFF0"},     {0x10000, "10000"},
      {0xABCDEF, "ABCDEF"}, {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"},
  };
  for (const auto &[address, digits] : cases) {
    AddressBuffer room;
    EXPECT_EQ(address_digits(address, room), digits);
  }
}

} // namespace
