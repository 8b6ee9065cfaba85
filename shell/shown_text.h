// Text made safe to show: a file name may hold any byte, and none of them
// may drive the terminal it is shown on. The screen counts characters of
// UTF-8, so the wrap rule needs them too.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The longest argument the kernel passes a program (MAX_ARG_STRLEN); a
// name shown never grows, so this much room holds any name.
constexpr std::size_t kLongestArgument = 32 * 4096;

// Room to mask a name into, so that showing it takes no memory (the error
// report also says that memory ran out).
struct NameRoom {
  char bytes[kLongestArgument];
};

// The name as it may be shown: itself when it holds nothing to mask, else
// masked into room: control characters (codes 0 to 31) as "?", and on a
// terminal also DEL, C1 controls and bytes outside UTF-8. Each "?" is one
// character.
std::string_view shown_name(std::string_view name, bool terminal,
                            NameRoom &room);

// Bytes taken by the character at text[i]: a whole valid UTF-8 sequence, or
// one byte when it is not part of one.
std::size_t character_bytes(std::string_view text, std::size_t i);
std::size_t character_count(std::string_view text);
