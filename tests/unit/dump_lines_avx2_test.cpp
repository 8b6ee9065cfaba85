// The dump lines of AVX2: for every byte value at every place of a record,
// from every alignment of the records and to every alignment of the
// lines, in every shape (a label of each width it takes or none, the text
// or none, CR LF or LF) and for odd counts of records, the lines are those
// printf and isprint give, and nothing before or after them is written.
// Skipped where the processor lacks AVX2.
#include "cpu_check.h"
#include "dump_lines_avx2.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

#ifdef __SSE2__

// 256 records in which each of the 16 places holds every byte value once.
constexpr std::size_t kRecords = 256;
std::vector<unsigned char> every_value_at_every_place() {
  std::vector<unsigned char> records(kRecords * kRecordLength);
  for (std::size_t r = 0; r < kRecords; ++r)
    for (std::size_t i = 0; i < kRecordLength; ++i)
      records[r * kRecordLength + i] = static_cast<unsigned char>(r + 97 * i);
  return records;
}

// The line of a record, apart from the code under test.
std::string printed_line(const unsigned char *record, std::uint64_t address,
                         const LineShape &shape) {
  std::string line;
  char piece[32];
  if (shape.addresses) {
    std::snprintf(piece, sizeof piece, "/%04" PRIX64 ": ", address);
    line += piece;
  }
  for (std::size_t i = 0; i < kRecordLength; ++i) {
    std::snprintf(piece, sizeof piece, "%02X ", record[i]);
    line += piece;
  }
  if (shape.text) {
    line += "; |";
    for (std::size_t i = 0; i < kRecordLength; ++i) // isprint of "C"
      line += std::isprint(record[i]) ? static_cast<char>(record[i]) : '.';
    line += "|";
  }
  return line + std::string(shape.line_end);
}

constexpr char kUntouched = '~';

std::string printed_lines(const std::vector<unsigned char> &records,
                          std::size_t count, std::uint64_t address,
                          const LineShape &shape) {
  std::string lines;
  for (std::size_t r = 0; r < count; ++r)
    lines += printed_line(records.data() + r * kRecordLength, address + 16 * r,
                          shape);
  return lines;
}

// The lines of `count` records from `from` bytes into the input to `to`
// characters into the room, whose labels all have `digits` digits: the
// printed ones.
void expect_lines(const LineShape &shape, std::size_t count,
                  std::uint64_t address, std::size_t digits, std::size_t from,
                  std::size_t to, const std::string &expected) {
  const std::vector<unsigned char> records = every_value_at_every_place();
  std::vector<unsigned char> input(from + count * kRecordLength);
  std::copy(records.begin(),
            records.begin() + static_cast<long>(input.size() - from),
            input.begin() + static_cast<long>(from));
  const std::size_t stride = expected.size() / count;
  std::string room(to + expected.size() + 64, kUntouched);
  ASSERT_TRUE(put_dump_lines_avx2(input.data() + from, count, address, digits,
                                  stride, shape, room.data() + to));
  const std::string where = "from +" + std::to_string(from) + " to +" +
                            std::to_string(to) + ", address " +
                            std::to_string(address) + ", " +
                            std::to_string(count) + " records";
  ASSERT_EQ(room.substr(0, to), std::string(to, kUntouched)) << where;
  ASSERT_EQ(room.substr(to, expected.size()), expected) << where;
  ASSERT_EQ(room.substr(to + expected.size()), std::string(64, kUntouched))
      << where << ": past the lines";
}

std::vector<LineShape> shapes() {
  std::vector<LineShape> all;
  for (bool addresses : {false, true})
    for (bool text : {false, true})
      for (std::string_view end : {"\r\n", "\n"})
        all.push_back({addresses, text, end});
  return all;
}

TEST(DumpLinesAvx2, EveryShapeFromAndToEveryAlignment) {
  if (!has_avx2())
    GTEST_SKIP() << "the processor lacks AVX2: its way stays unused";
  const std::vector<unsigned char> records = every_value_at_every_place();
  for (const LineShape &shape : shapes()) {
    const std::string expected = printed_lines(records, kRecords, 0x100, shape);
    for (std::size_t from = 0; from < 32; ++from)
      for (std::size_t to = 0; to < 32; ++to) {
        SCOPED_TRACE(testing::Message()
                     << "addresses " << shape.addresses << ", text "
                     << shape.text << ", line end "
                     << testing::PrintToString(std::string(shape.line_end)));
        ASSERT_NO_FATAL_FAILURE(
            expect_lines(shape, kRecords, 0x100, 4, from, to, expected));
      }
  }
}

// Labels of every width it takes, at the first and the last addresses of
// that width, with each low digit; odd counts of records, one alone.
TEST(DumpLinesAvx2, LabelsOfEveryWidthAndOddCounts) {
  if (!has_avx2())
    GTEST_SKIP() << "the processor lacks AVX2: its way stays unused";
  for (const LineShape &shape : shapes()) {
    if (!shape.addresses) continue;
    for (std::size_t digits = 4; digits <= 13; ++digits)
      for (std::size_t count : {std::size_t{1}, std::size_t{7}, kRecords})
        for (std::uint64_t low : {0u, 7u, 15u}) {
          const std::uint64_t first =
              digits == 4 ? 0 : std::uint64_t{1} << (4 * (digits - 1));
          const std::uint64_t top = std::uint64_t{1} << (4 * digits);
          for (std::uint64_t address : {first + low, top - 16 * count + low})
            ASSERT_NO_FATAL_FAILURE(
                expect_lines(shape, count, address, digits, 3, 5,
                             printed_lines(every_value_at_every_place(), count,
                                           address, shape)));
        }
  }
}

TEST(DumpLinesAvx2, LongerLabelsAreLeftToTheOtherWays) {
  if (!has_avx2())
    GTEST_SKIP() << "the processor lacks AVX2: its way stays unused";
  const std::vector<unsigned char> records = every_value_at_every_place();
  std::string room(4096, kUntouched);
  for (std::size_t digits : {14u, 16u})
    EXPECT_FALSE(put_dump_lines_avx2(
        records.data(), 2, std::uint64_t{1} << (4 * digits - 4), digits,
        digits + 53, {true, false, "\r\n"}, room.data()));
  EXPECT_EQ(room, std::string(4096, kUntouched));
}

#endif

} // namespace
