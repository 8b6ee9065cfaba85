// Text made safe to show: a file name may hold any byte, and none of them
// may drive the terminal it is shown on. The screen counts characters of
// UTF-8, so the wrap rule needs them too.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

// A buffer to mask a name into, taken before the run, so that showing a name
// takes no memory (the error report also says that memory ran out) and no
// stack (which may be small). A name shown never grows, and each is an
// argument or a part of one: a buffer for the longest argument holds any.
struct NameBuffer {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};
// A buffer for names of up to `longest` bytes; throws std::bad_alloc.
NameBuffer buffer_for_names(std::size_t longest);

// The name as it may be shown: itself when it holds nothing to mask, else
// masked into buffer, cut to its size: control characters (codes 0 to 31) as
// "?", and on a terminal also DEL, C1 controls and bytes outside UTF-8. Each
// "?" is one character.
std::string_view shown_name(std::string_view name, bool terminal,
                            NameBuffer &buffer);

// Bytes taken by the character at text[i]: a whole valid UTF-8 sequence, or
// one byte when it is not part of one.
std::size_t character_bytes(std::string_view text, std::size_t i);
std::size_t character_count(std::string_view text);
