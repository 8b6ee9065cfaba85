// The address label of a listing line, "/0100:": a label token whose
// digits give the address of the line's first byte. dumphex writes it,
// packhex checks it; addresses are counted modulo 2^64 by both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Upper-case hex digits, four at least: "0000", "FFF0", "10000".
using AddressBuffer = std::array<char, 16>;
std::string_view address_digits(std::uint64_t address, AddressBuffer &buffer);

// The value of hex digits in either case, or none when there are none, one
// is no hex digit, or the value does not fit 64 bits.
std::optional<std::uint64_t> hex_number(std::string_view digits);

// A label token of the form "/", one or more hex digits, and an optional
// ":"; any other label ("/start:", "/x1") is a name.
bool is_address_label(std::string_view token);
// A label token of "/", one or more hex digits, ":" and more characters
// ("/0102:ba", "/0102::"): an address label that lost the blank after it.
bool has_text_joined(std::string_view token);
// The address of such a label, or none when its value does not fit 64 bits
// (such a label can match no address).
std::optional<std::uint64_t> label_address(std::string_view token);
