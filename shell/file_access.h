// File access over POSIX calls: record reading, line reading and writing.
// Every failure raises an error code at the caller's failure position.
#pragma once

#include "stop.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class OpenMode { closed, record_reading, line_reading, writing };

constexpr std::size_t kRecordLength = 16;
constexpr std::size_t kReadChunkSize = 128; // line reading fetches this much
constexpr unsigned char kEndMark = 0x1A;    // end of text in a line-read file

struct OpenFile {
  int fd = -1;
  OpenMode mode = OpenMode::closed;
  std::string name;
  // record reading: the record view, filled by read_record
  std::array<unsigned char, kRecordLength> record{};
  // line reading: the chunk fetched last and the next byte to hand out
  std::array<unsigned char, kReadChunkSize> chunk{};
  std::size_t chunk_length = 0;
  std::size_t chunk_position = 0;
  bool data_ended = false; // end mark or physical end met

  OpenFile() = default;
  OpenFile(const OpenFile &) = delete;
  OpenFile &operator=(const OpenFile &) = delete;
  ~OpenFile();
};

// Regular files only; opened for reading, never created.
void open_for_record_reading(OpenFile &f, const std::string &name,
                             FailurePosition where);
// Fetches the first chunk at once.
void open_for_line_reading(OpenFile &f, const std::string &name,
                           FailurePosition where);
// Skips a byte-order mark (EF BB BF) at the very start of the data, as an
// editor saving "UTF-8 with BOM" puts it there.
void skip_byte_order_mark(OpenFile &f, FailurePosition where);
// Creates or cuts the file; refuses with 75 when it is the open input file
// (the same file by any name, a character device excepted).
void open_for_writing(OpenFile &f, const std::string &name,
                      const OpenFile &input, FailurePosition where);

// Fills f.record with record number r (1-based), zeros past the end.
void read_record(OpenFile &f, std::uint64_t r, FailurePosition where);
std::uint64_t file_length(OpenFile &f, FailurePosition where);

// A line ends at CR (with every LF right after it) or at a lone LF. Callers
// make the end-of-input test first: there must be a line left. The line is
// a view into the chunk when it lies whole in it, its end and the byte
// after that included, else into `buffer`, where it was gathered. The view
// holds until the next read_line on f, across end-of-input tests.
std::string_view read_line(OpenFile &f, std::string &buffer,
                           FailurePosition where);
bool end_of_input(OpenFile &f, FailurePosition where);

void write_text(OpenFile &f, std::string_view text, FailurePosition where);
void write_line_end(OpenFile &f, FailurePosition where);

void close_file(OpenFile &f, FailurePosition where);
// Closes without reporting: used on the way out after a stop.
void close_quietly(OpenFile &f);

// Sorts an errno value into its error code. ENOENT gives "file not found";
// whether the folder is missing instead is for the caller to find out.
ErrorCode error_code_for(int err);
