// Reading the ";@" lines: the words, then a value in hex digits or a text
// in double quotes, and nothing after it but blanks or a comment.
#include "image_notes.h"

#include "address_label.h"
#include "scanner.h"

namespace {

constexpr std::string_view kStart = ";@start";
constexpr std::string_view kHeader = ";@header";

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool opens(std::string_view line, std::string_view word) {
  return line.starts_with(word) &&
         (line.size() == word.size() ||
          is_separator(static_cast<unsigned char>(line[word.size()])));
}

LineFault fault_at(std::string_view line, std::string_view token, Fault kind) {
  return {static_cast<std::size_t>(token.data() - line.data()) + 1,
          static_cast<std::uint32_t>(token.size()), kind};
}

// The value of 1 to `most` hex digits, or none.
std::optional<std::uint64_t> digits_value(std::string_view digits,
                                          std::uint64_t most) {
  std::optional<std::uint64_t> v = hex_number(digits);
  if (!v || *v > most) return std::nullopt;
  return v;
}

std::optional<ImageStart> start_value(std::string_view token) {
  const std::size_t colon = token.find(':');
  if (colon == token.npos) {
    std::optional<std::uint64_t> a = digits_value(token, 0xFFFFFFFF);
    if (!a) return std::nullopt;
    return ImageStart{static_cast<std::uint32_t>(*a)};
  }
  std::optional<std::uint64_t> seg =
      digits_value(token.substr(0, colon), 0xFFFF);
  std::optional<std::uint64_t> off =
      digits_value(token.substr(colon + 1), 0xFFFF);
  if (!seg || !off) return std::nullopt;
  return ImageStart{static_cast<std::uint32_t>(*seg * 16 + *off), true,
                    static_cast<std::uint16_t>(*seg),
                    static_cast<std::uint16_t>(*off)};
}

// Whether the rest of the line is blanks, or blanks and a comment.
bool ends_well(std::string_view rest) {
  Scanner s;
  start_scan(s, rest);
  return !take_next_token(s) || s.token[0] == ';';
}

LineFault read_start(std::string_view line, ImageRecords &r) {
  Scanner s;
  start_scan(s, line.substr(kStart.size()));
  std::string_view token;
  if (take_next_token(s)) token = s.token;
  if (token.empty()) // nothing after the word: the fault is the word's
    return fault_at(line, line.substr(0, kStart.size()), Fault::bad_start);
  std::optional<ImageStart> start = start_value(token);
  if (!start || !ends_well(line.substr(static_cast<std::size_t>(
                    token.data() + token.size() - line.data()))))
    return fault_at(line, token, Fault::bad_start);
  if (r.start)
    return fault_at(line, line.substr(0, kStart.size()), Fault::second_note);
  r.start = start;
  return {};
}

LineFault read_header(std::string_view line, ImageRecords &r) {
  if (r.header)
    return fault_at(line, line.substr(0, kHeader.size()), Fault::second_note);
  std::string bytes;
  std::size_t at = kHeader.size();
  while (at < line.size() && is_blank(line[at]))
    ++at;
  if (at < line.size() && line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    if (close == line.npos)
      return fault_at(line, line.substr(at), Fault::bad_header);
    for (std::size_t i = at + 1; i < close; ++i) {
      auto c = static_cast<unsigned char>(line[i]);
      if (c < 0x20 || c > 0x7E || c == '\\')
        return fault_at(line, line.substr(i, 1), Fault::bad_header);
    }
    if (!ends_well(line.substr(close + 1)))
      return fault_at(line, line.substr(close + 1), Fault::bad_header);
    bytes.assign(line.substr(at + 1, close - at - 1));
  } else {
    Scanner s;
    start_scan(s, line.substr(at));
    while (take_next_token(s) && s.token[0] != ';') {
      TokenByte b = token_byte(s.token);
      if (b.fault != Fault::none)
        return fault_at(line, s.token, Fault::bad_header);
      bytes.push_back(static_cast<char>(b.byte));
    }
  }
  if (bytes.size() > kMostSrecHeader)
    return fault_at(line, line.substr(0, kHeader.size()),
                    Fault::header_too_long);
  r.header = std::move(bytes);
  return {};
}

} // namespace

bool is_image_note(std::string_view line) {
  return opens(line, kStart) || opens(line, kHeader);
}

LineFault read_image_note(std::string_view line, ImageRecords &r) {
  return opens(line, kStart) ? read_start(line, r) : read_header(line, r);
}
