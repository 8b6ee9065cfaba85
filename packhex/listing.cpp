// The line loop of packhex. Every token of a data line is converted, however
// many separators follow the last one.
#include "listing.h"

#include "block_output.h"
#include "exit_status.h"

#include <array>
#include <cstdint>

namespace {

// What each byte of a line is to the conversion: a hex digit (its value),
// a separator, or another token character.
constexpr signed char kOtherByte = -1;
constexpr signed char kSeparatorByte = -2;
constexpr std::array<signed char, 256> kByteClass = [] {
  std::array<signed char, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = is_separator(c)        ? kSeparatorByte
               : c >= '0' && c <= '9' ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : kOtherByte;
  return table;
}();

signed char class_of(char c) {
  return kByteClass[static_cast<unsigned char>(c)];
}

// One character of a token into its value; false once the token cannot be
// a byte (no hex digit, or 256 or more; the value never shrinks again).
bool add_digit(int &value, signed char byte_class) {
  if (byte_class < 0) return false;
  value = value * 16 + byte_class;
  return value <= 255;
}

bool is_comment_mark(char c) {
  return c == ';' || c == '#';
}

// The tokens are cut right here with the scanner's separator rule rather
// than by the scanner's steps, and each is converted as it is cut: this loop
// runs for every byte of a listing, and one pass over the line keeps packhex
// close to the cost of its reads. The first invalid token ends the line.
bool convert_line(Run &run, std::string_view line) {
  const char *p = line.data();
  const char *const end = p + line.size();
  while (p != end && class_of(*p) == kSeparatorByte)
    ++p;
  if (p == end || is_comment_mark(*p)) return true;
  if (*p == '/') // the label token
    while (p != end && class_of(*p) != kSeparatorByte)
      ++p;
  for (;;) {
    while (p != end && class_of(*p) == kSeparatorByte)
      ++p;
    if (p == end) return true;
    int value = 0;
    for (; p != end && class_of(*p) != kSeparatorByte; ++p)
      if (!add_digit(value, class_of(*p))) return false;
    append_byte(run, static_cast<unsigned char>(value));
  }
}

int invalid_input(Run &run, std::uint64_t line_number) {
  print_item(run.console, "Неверный ввод в строке -");
  print_number(run.console, static_cast<long long>(line_number));
  end_line(run.console);
  finish(run);
  return kExitInvalidInput;
}

} // namespace

int token_value(std::string_view token) {
  if (token.empty()) return kInvalidToken;
  int value = 0;
  for (char ch : token)
    if (!add_digit(value, class_of(ch))) return kInvalidToken;
  return value;
}

int pack_listing(Run &run, const std::string &input_name,
                 const std::string &output_name) {
  using P = FailurePosition;
  open_for_line_reading(run.input, input_name, P::pack_open_input);
  open_output(run, output_name);
  // An empty listing is a listing of no lines.
  if (end_of_input(run.input, P::pack_end_test)) {
    line_end_step(run, true);
    return kExitSuccess;
  }
  for (std::uint64_t line_number = 1;; ++line_number) {
    read_line(run.input, run.line, P::pack_read_line);
    bool last = end_of_input(run.input, P::pack_end_test);
    if (!convert_line(run, run.line)) return invalid_input(run, line_number);
    if (line_end_step(run, last)) return kExitSuccess;
  }
}
