// Making records: the fields as hex digit pairs from a table, the checksum
// summed as they are written, a record cut where the next one must begin.
#include "image_records.h"

#include "hex_digits.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The two digits of each byte value.
constexpr auto kPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t b = 0; b < 256; ++b)
    pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 15]};
  return pairs;
}();

// A record's text being made: its fields as digits, the sum of their bytes.
struct RecordText {
  char *at;
  unsigned sum = 0;
  void byte(unsigned char b) {
    std::memcpy(at, kPairs[b].data(), 2);
    at += 2;
    sum += b;
  }
  void bytes(std::string_view data) {
    for (char c : data)
      byte(static_cast<unsigned char>(c));
  }
  // The address's low `count` bytes, the highest first.
  void address(std::uint64_t value, std::size_t count) {
    for (std::size_t i = count; i-- > 0;)
      byte(static_cast<unsigned char>(value >> (8 * i)));
  }
};

// The longest record: a start character and type, 255 bytes of count,
// address, data and checksum as digits, and CR LF.
constexpr std::size_t kLongestRecord = 2 + 2 * 256 + 2;

// Makes a record after the records made with `fill`, which writes its fields
// after the start; `checksum` makes the last byte from the sum.
template <typename Fill>
void put_record(ImageRecords &r, std::string_view start, Fill fill,
                unsigned char (*checksum)(unsigned)) {
  if (r.text.size() - r.used < kLongestRecord)
    r.text.resize(std::max(2 * r.text.size(), r.used + kLongestRecord));
  char *line = r.text.data() + r.used;
  std::memcpy(line, start.data(), start.size());
  RecordText t{line + start.size()};
  fill(t);
  const unsigned sum = t.sum;
  t.byte(checksum(sum));
  std::memcpy(t.at, r.line_end.data(), r.line_end.size());
  t.at += r.line_end.size();
  r.used = static_cast<std::size_t>(t.at - r.text.data());
}

// Intel HEX: the two's complement of the sum.
unsigned char ihex_checksum(unsigned sum) {
  return static_cast<unsigned char>(0x100 - (sum & 0xFF));
}
// S-records: the ones' complement.
unsigned char srec_checksum(unsigned sum) {
  return static_cast<unsigned char>(~sum & 0xFF);
}

void put_ihex(ImageRecords &r, unsigned char type, std::uint16_t offset,
              std::string_view data) {
  put_record(
      r, ":",
      [&](RecordText &t) {
        t.byte(static_cast<unsigned char>(data.size()));
        t.address(offset, 2);
        t.byte(type);
        t.bytes(data);
      },
      ihex_checksum);
}

// A field of a start or an address record, the highest byte first.
std::string_view big_endian(std::uint64_t value, std::size_t count,
                            std::array<char, 8> &room) {
  for (std::size_t i = 0; i < count; ++i)
    room[i] = static_cast<char>(value >> (8 * (count - 1 - i)));
  return {room.data(), count};
}

void put_srec(ImageRecords &r, char type, std::uint64_t address,
              std::size_t address_bytes, std::string_view data) {
  const char start[] = {'S', type};
  put_record(
      r, {start, 2},
      [&](RecordText &t) {
        t.byte(static_cast<unsigned char>(address_bytes + data.size() + 1));
        t.address(address, address_bytes);
        t.bytes(data);
      },
      srec_checksum);
}

// The data record of the bytes at `address`: in Intel HEX an 04 record
// before it where its upper 16 bits are not those the last one gave.
void put_data(ImageRecords &r, std::uint64_t address, std::string_view data) {
  if (r.format == ImageFormat::ihex) {
    const auto upper = static_cast<std::uint32_t>(address >> 16);
    if (upper != r.upper) {
      std::array<char, 8> room;
      put_ihex(r, 0x04, 0, big_endian(upper, 2, room));
      r.upper = upper;
    }
    put_ihex(r, 0x00, static_cast<std::uint16_t>(address), data);
  } else {
    put_srec(r, static_cast<char>('0' + r.address_bytes - 1), address,
             r.address_bytes, data);
    ++r.data_records;
  }
}

// The most bytes of a record that starts at `address`.
std::size_t record_room(const ImageRecords &r, std::uint64_t address) {
  std::size_t most = r.record_size;
  if (r.format == ImageFormat::ihex)
    most = static_cast<std::size_t>(
        std::min<std::uint64_t>(most, 0x10000 - (address & 0xFFFF)));
  else
    most = std::min(most, srec_most_record(r.address_bytes));
  return most;
}

void flush_carry(ImageRecords &r) {
  if (r.carry.empty()) return;
  put_data(r, r.carry_address, r.carry);
  r.carry.clear();
}

} // namespace

void put_image_bytes(ImageRecords &r, std::uint64_t address,
                     std::string_view bytes) {
  if (!r.carry.empty() && address != r.carry_address + r.carry.size())
    flush_carry(r); // a gap: no record goes across it
  while (!bytes.empty()) {
    if (r.carry.empty()) {
      r.carry_address = address;
      const std::size_t room = record_room(r, address);
      if (bytes.size() < room) {
        r.carry.assign(bytes);
        return;
      }
      put_data(r, address, bytes.substr(0, room));
      bytes.remove_prefix(room);
      address += room;
      continue;
    }
    const std::size_t room = record_room(r, r.carry_address) - r.carry.size();
    const std::size_t n = std::min(room, bytes.size());
    r.carry.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    address += n;
    if (n == room) flush_carry(r);
  }
}

void end_ihex(ImageRecords &r) {
  flush_carry(r);
  if (r.start) {
    std::array<char, 8> room;
    const ImageStart &s = *r.start;
    if (s.segmented)
      put_ihex(
          r, 0x03, 0,
          big_endian((std::uint32_t{s.segment} << 16) | s.offset, 4, room));
    else
      put_ihex(r, 0x05, 0, big_endian(s.address, 4, room));
  }
  put_ihex(r, 0x01, 0, {});
}

std::size_t srec_address_bytes(std::optional<std::uint64_t> highest,
                               const std::optional<ImageStart> &start) {
  std::uint64_t most =
      std::max<std::uint64_t>(highest.value_or(0), start ? start->address : 0);
  return most <= 0xFFFF ? 2 : most <= 0xFFFFFF ? 3 : 4;
}

void begin_srec(ImageRecords &r, std::size_t address_bytes) {
  r.address_bytes = address_bytes;
  put_srec(r, '0', 0, 2, r.header.value_or(std::string()));
}

void end_srec(ImageRecords &r) {
  flush_carry(r);
  if (r.data_records <= 0xFFFF)
    put_srec(r, '5', r.data_records, 2, {});
  else if (r.data_records <= 0xFFFFFF)
    put_srec(r, '6', r.data_records, 3, {});
  // S9 after S1, S8 after S2, S7 after S3.
  put_srec(r, static_cast<char>('0' + 11 - r.address_bytes),
           r.start ? r.start->address : 0, r.address_bytes, {});
}
