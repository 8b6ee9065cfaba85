// Address labels written and read.
#include "address_label.h"

#include "hex_digits.h"

namespace {

// The digits of a label token: between "/" and an optional last ":".
std::string_view label_digits(std::string_view token) {
  // The token must not be empty; label_address leaves the check for "/" to its caller.
  token.remove_prefix(1);
  if (token.ends_with(':')) token.remove_suffix(1);
  return token;
}

} // namespace

// Fills the buffer from its end, lowest digit first, so 0x1F gives "001F"; the view points into
// the buffer, which must outlive it.
std::string_view address_digits(std::uint64_t address, AddressBuffer &buffer) {
  constexpr std::size_t kLeast = 4;
  std::size_t at = buffer.size();
  do {
    buffer[--at] = kHexDigits[address & 0xF];
    address >>= 4;
  } while (address != 0 || buffer.size() - at < kLeast);
  return {buffer.data() + at, buffer.size() - at};
}

std::optional<std::uint64_t> hex_number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : digits) {
    int digit = hex_digit_value(ch);
    // A bit set in the top four would be lost by the shift, so it is tested first; leading zeros
    // never overflow, however many.
    if (digit < 0 || value >> 60 != 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

bool is_address_label(std::string_view token) {
  if (!token.starts_with('/')) return false;
  std::string_view digits = label_digits(token);
  for (char ch : digits)
    if (hex_digit_value(ch) < 0) return false;
  // "/" and "/:" leave no digits and are names.
  return !digits.empty();
}

bool has_text_joined(std::string_view token) {
  if (!token.starts_with('/')) return false;
  std::size_t colon = token.find(':');
  // The first colon ends the digits: "/0102::" has ":" joined, while "/0102:" has nothing after
  // it.
  if (colon == std::string_view::npos || colon == 1 ||
      colon + 1 == token.size())
    return false;
  for (char ch : token.substr(1, colon - 1))
    if (hex_digit_value(ch) < 0) return false;
  return true;
}

std::optional<std::uint64_t> label_address(std::string_view token) {
  return hex_number(label_digits(token));
}
