// The line loop of packhex. Every token of a data line is converted, however
// many separators follow the last one.
#include "listing.h"

#include "block_output.h"
#include "error_report.h"
#include "exit_status.h"

#include <array>
#include <cstdint>
#include <new>

namespace {

// Digit values by byte code, -1 for every byte that is no hex digit: this
// runs for every character of a listing.
constexpr std::array<signed char, 256> kHexDigit = [] {
  std::array<signed char, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
  return table;
}();

int hex_digit(unsigned char c) {
  return kHexDigit[c];
}

bool is_comment_mark(int c) {
  return c == ';' || c == '#';
}

// Converts the tokens of one line; false on the first invalid one.
bool convert_line(Run &run) {
  Scanner &s = run.scanner;
  skip_separators(s);
  if (is_comment_mark(s.current)) return true;
  if (s.current == '/') skip_token(s); // the label token
  for (;;) {
    skip_separators(s);
    if (past_end(s)) return true;
    take_token(s);
    int value = token_value(s.token);
    if (value == kInvalidToken) return false;
    append_byte(run, static_cast<unsigned char>(value));
  }
}

bool converted(Run &run) {
  try {
    return convert_line(run);
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, FailurePosition::pack_convert_line);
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
  for (char ch : token) {
    int digit = hex_digit(static_cast<unsigned char>(ch));
    if (digit < 0) return kInvalidToken;
    value = value * 16 + digit;
    if (value > 255) return kInvalidToken;
  }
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
    start_scan(run.scanner, run.line);
    if (!converted(run)) return invalid_input(run, line_number);
    if (line_end_step(run, last)) return kExitSuccess;
  }
}
