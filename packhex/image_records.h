// The records of packhex --to: a listing's bytes at their addresses made
// into Intel HEX or S-records, the checksums made, records never across a
// gap (nor, in Intel HEX, across a 64 KiB boundary), the start address and
// the S0 header of the listing's ";@" lines, and the records that end the
// file. Pure text: placed_bytes.h writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ImageFormat { binary, ihex, srec };

// The addresses an image holds: 32 bits in both formats.
constexpr std::uint64_t kImageAddressEnd = std::uint64_t{1} << 32;

// The start address of ";@start": linear (an 05 record, the address of
// S7/S8/S9), or a segment and an offset (an 03 record).
struct ImageStart {
  std::uint32_t address = 0; // linear; segment * 16 + offset otherwise
  bool segmented = false;
  std::uint16_t segment = 0, offset = 0;
};

// The most bytes of a data record: Intel HEX's length is one byte; an
// S-record's count byte holds the address, the data and the checksum.
constexpr std::size_t kMostIhexRecord = 255;
constexpr std::size_t srec_most_record(std::size_t address_bytes) {
  return 255 - address_bytes - 1;
}
constexpr std::size_t kMostSrecRecord = srec_most_record(2);
constexpr std::size_t kMostSrecHeader = srec_most_record(2);

struct ImageRecords {
  ImageFormat format = ImageFormat::binary;
  std::size_t record_size = 16; // --record-size
  std::string_view line_end = "\r\n";
  std::optional<ImageStart> start;   // ;@start
  std::optional<std::string> header; // ;@header: S0's bytes
  // S-records: the bytes of the address field, chosen before the first
  // data record (srec_address_bytes), and the data records made.
  std::size_t address_bytes = 2;
  std::uint64_t data_records = 0;
  // The bytes of a record not yet full, and the address of the first.
  std::string carry;
  std::uint64_t carry_address = 0;
  // Intel HEX: the upper 16 bits of the address the last 04 record gave.
  std::uint32_t upper = 0;
  // The records made, the first `used` characters of `text`, for the
  // caller to write and clear; `text` only grows, so that no record's
  // room is filled before it is written.
  std::string text;
  std::size_t used = 0;
};

inline std::string_view records_text(const ImageRecords &r) {
  return {r.text.data(), r.used};
}

// Appends the data records of the bytes from `address` on (below
// kImageAddressEnd, with the bytes) to r.text. A record not yet full waits
// for the bytes after it; bytes that do not follow them start new records.
void put_image_bytes(ImageRecords &r, std::uint64_t address,
                     std::string_view bytes);

// Intel HEX: the last data record, the start (05, or 03), the end of file.
void end_ihex(ImageRecords &r);

// S-records: the address size, 2, 3 or 4 bytes (S19, S28, S37), that the
// highest address of a byte (none for no byte) and the start address hold.
std::size_t srec_address_bytes(std::optional<std::uint64_t> highest,
                               const std::optional<ImageStart> &start);
// S-records: the header record, S0, of the ;@header bytes, empty where
// there are none; the address size set for the data records.
void begin_srec(ImageRecords &r, std::size_t address_bytes);
// S-records: the last data record, the count (S5, or S6 past FFFF
// records, none past FFFFFF) and the end record with the start address
// (S9, S8 or S7 as the data records; 0 where none is given).
void end_srec(ImageRecords &r);
