// The model follows the listing rules (packhex(1), the README), written apart
// from the program's scanner and file access so that the two can disagree.
#include "listing_model.h"

#include <cstdint>
#include <vector>

namespace {

// Turns a listing into the expected output by splitting it into lines, the lines into tokens, and
// the tokens into bytes. The bytes gather in model_listing until a block is due; the first bad
// token ends the run and drops what was still gathered. Empty lines and comment lines stay in the
// split, so they count in the reported line number.
std::vector<std::string_view> lines_of(std::string_view bytes) {
  if (bytes.starts_with("\xef\xbb\xbf")) bytes.remove_prefix(3); // a BOM
  bytes = bytes.substr(0, bytes.find('\x1a'));

  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\n') {
      ++pos;
    } else if (pos < bytes.size()) {
      // CR LF is one line end, but LF CR is two, with an empty line between them.
      ++pos; // the CR, and one LF right after it
      if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
  }
  return lines;
}

// The cast keeps bytes above 127 from comparing as negative and so counting as separators.
bool separates(char c) {
  return static_cast<unsigned char>(c) <= 34;
}

std::vector<std::string_view> tokens_of(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && separates(line[i]))
      ++i;
    std::size_t start = i;
    while (i < line.size() && !separates(line[i]))
      ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

int value_of(std::string_view token) {
  unsigned long value = 0;
  for (char c : token) {
    std::string_view digits = "0123456789abcdefABCDEF";
    std::size_t d = digits.find(c);
    if (d == std::string_view::npos) return -1;
    // Capitals sit six places after the small letters: 'A' is found at 16 and gives 10, as 'a'
    // does.
    value = value * 16 + (d < 16 ? d : d - 6);
    // Tested after each digit, so a long token cannot overflow, while leading zeros pass: 0041
    // gives 65.
    if (value > 255) return -1;
  }
  return static_cast<int>(value);
}

bool is_hex(char c) {
  return std::string_view("0123456789abcdefABCDEF").find(c) !=
         std::string_view::npos;
}

// What a label token is: a name; an address label with text joined
// after its colon; or an address label of a value, none over 64 bits.
struct Label {
  bool address = false, joined = false;
  std::optional<std::uint64_t> value;
};

Label label_of(std::string_view token) {
  std::size_t digits = 1;
  while (digits < token.size() && is_hex(token[digits]))
    ++digits;
  if (digits == 1) return {}; // no digits: a name
  std::string_view rest = token.substr(digits);
  if (!rest.empty() && rest[0] != ':') return {}; // "/12x": a name
  if (rest.size() > 1) return {true, true, {}};   // "/12:ab"
  unsigned __int128 value = 0;
  for (char c : token.substr(1, digits - 1)) {
    value = value * 16 +
            static_cast<unsigned>(std::string_view("0123456789abcdef")
                                      .find(static_cast<char>(c | 0x20)));
    if (value > UINT64_MAX) return {true, false, {}};
  }
  return {true, false, static_cast<std::uint64_t>(value)};
}

} // namespace

// A listing saved as UTF-16: a mark of either byte order, or its first
// line's characters each with a NUL after it (or before it).
bool utf16(std::string_view bytes) {
  bytes = bytes.substr(0, 128); // packhex looks at the first 128 bytes
  if (bytes.starts_with("\xef\xbb\xbf")) bytes.remove_prefix(3);
  if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff"))
    return true;
  std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n\x1a"));
  if (line.size() < 2) return false;
  bool little = line.size() % 2 == 0, big = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    bool nul = line[i] == '\0';
    little = little && nul == (i % 2 == 1);
    big = big && nul == (i % 2 == 0);
  }
  return little || big;
}

ListingOutcome model_listing(std::string_view bytes, ModelChecks checks) {
  ListingOutcome out;
  if (checks.utf16_refused && utf16(bytes)) {
    out.status = 1;
    out.bad_line = 1;
    return out;
  }
  std::vector<std::string_view> lines = lines_of(bytes);
  std::string pending;
  // The address of the next byte; whether the origin is known; whether the
  // last address label stood alone and no byte came since.
  std::uint64_t address = checks.origin.value_or(0);
  bool origin_known = checks.origin.has_value();
  bool region_ended = origin_known;
  auto flush = [&] {
    out.written += pending;
    pending.clear();
    ++out.blocks;
  };
  if (lines.empty()) out.blocks = 1; // the end-of-input block write alone
  for (std::size_t n = 0; n < lines.size(); ++n) {
    auto invalid = [&] {
      out.status = 1;
      out.bad_line = n + 1;
      return out;
    };
    std::vector<std::string_view> tokens = tokens_of(lines[n]);
    std::size_t first = 0;
    if (!tokens.empty() && (tokens[0][0] == ';' || tokens[0][0] == '#'))
      first = tokens.size();
    else if (!tokens.empty() && tokens[0][0] == '/')
      first = 1;
    Label label;
    if (first == 1 && tokens[0][0] == '/' && checks.addresses)
      label = label_of(tokens[0]);
    if (label.joined || (label.address && !label.value)) return invalid();
    if (label.value && !origin_known) {
      address = *label.value;
    } else if (label.value && *label.value != address) {
      if (!region_ended || *label.value < address || !checks.fill)
        return invalid();
      for (; address != *label.value; ++address) {
        pending += static_cast<char>(*checks.fill);
        if (pending.size() > 511) flush();
      }
    }
    std::size_t before = pending.size() + out.written.size();
    for (std::size_t t = first; t < tokens.size(); ++t) {
      if (tokens[t][0] == ';') break; // a comment after the bytes
      int v = value_of(tokens[t]);
      if (v < 0) return invalid();
      pending += static_cast<char>(v);
      ++address;
    }
    if (pending.size() + out.written.size() > before) {
      origin_known = true;
      region_ended = false;
    } else if (label.value) {
      origin_known = true;
      region_ended = true;
    }
    if (n + 1 == lines.size() || pending.size() > 511) flush();
  }
  return out;
}
