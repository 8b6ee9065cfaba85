// The hex tokens and the text column of dump lines: every way, for every
// byte value at every place of a record, from and to every alignment, gives
// what the plain rule gives, and writes nothing else.
#include "cpu_check.h"
#include "hex_tokens.h"
#include "plain_lines.h"
#include "record_dump.h"
#include "text_column.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using RecordWay = void (*)(const unsigned char *, std::size_t, char *,
                           std::size_t);
struct Way {
  const char *name;
  RecordWay put;
};

std::vector<Way> token_ways() {
  std::vector<Way> ways = {{"the one the program takes", put_record_tokens},
                           {"table", put_record_tokens_by_table}};
#ifdef __SSE2__
  ways.push_back({"SSE2", put_record_tokens_sse2});
  if (has_ssse3()) ways.push_back({"SSSE3", put_record_tokens_ssse3});
#endif
  return ways;
}

std::vector<Way> column_ways() {
  std::vector<Way> ways = {{"the one the program takes", put_record_columns},
                           {"bytewise", put_record_columns_bytewise}};
#ifdef __SSE2__
  ways.push_back({"SSE2", put_record_columns_sse2});
#endif
  return ways;
}

// The plain rules, written apart from the code under test.
std::string plain_tokens(const unsigned char *bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    char token[4];
    std::snprintf(token, sizeof token, "%02X ", bytes[i]);
    text += token;
  }
  return text;
}

std::string plain_column(const unsigned char *bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) // isprint of the "C" locale
    text += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
  return text;
}

using PlainRule = std::string (*)(const unsigned char *, std::size_t);

// 256 records in which each of the 16 places holds every byte value once.
constexpr std::size_t kRecords = 256;
std::vector<unsigned char> every_value_at_every_place() {
  std::vector<unsigned char> records(kRecords * kRecordLength);
  for (std::size_t r = 0; r < kRecords; ++r)
    for (std::size_t i = 0; i < kRecordLength; ++i)
      records[r * kRecordLength + i] =
          static_cast<unsigned char>(r + 97 * i); // unlike its neighbours
  return records;
}

constexpr char kUntouched = '~';

// Runs `way` over the records from each alignment of the input into each
// alignment of the output at a few strides; each record's piece must be
// what `plain` gives, and every other character of the output untouched.
void check_way(const Way &way, std::size_t width, PlainRule plain) {
  const std::vector<unsigned char> records = every_value_at_every_place();
  std::vector<std::string> pieces;
  for (std::size_t r = 0; r < kRecords; ++r)
    pieces.push_back(plain(records.data() + r * kRecordLength, kRecordLength));
  for (std::size_t stride : {width, width + 2, width + 23})
    for (std::size_t from = 0; from < 16; ++from)
      for (std::size_t to = 0; to < 16; ++to) {
        std::vector<unsigned char> input(from + records.size());
        std::copy(records.begin(), records.end(), input.data() + from);
        std::string output(to + kRecords * stride + 16, kUntouched);
        way.put(input.data() + from, kRecords, output.data() + to, stride);
        std::string expected(output.size(), kUntouched);
        for (std::size_t r = 0; r < kRecords; ++r)
          expected.replace(to + r * stride, width, pieces[r]);
        ASSERT_EQ(output, expected) << way.name << ", stride " << stride
                                    << ", from +" << from << " to +" << to;
      }
}

TEST(RecordTokens, EveryWayGivesThePlainRule) {
  for (const Way &way : token_ways())
    check_way(way, kTokenRunLength, plain_tokens);
}

TEST(RecordColumns, EveryWayGivesThePlainRule) {
  for (const Way &way : column_ways())
    check_way(way, kRecordLength, plain_column);
}

TEST(RecordTokens, NoRecordsWriteNothing) {
  const unsigned char record[kRecordLength] = {};
  for (const std::vector<Way> &ways : {token_ways(), column_ways()})
    for (const Way &way : ways) {
      std::string output(64, kUntouched);
      way.put(record, 0, output.data(), kTokenRunLength);
      EXPECT_EQ(output, std::string(64, kUntouched)) << way.name;
    }
}

// The short last record of --exact: any count of bytes, every value.
TEST(HexTokens, AnyCountOfBytes) {
  const std::vector<unsigned char> bytes = every_value_at_every_place();
  for (std::size_t count = 0; count <= 2 * kRecordLength + 1; ++count)
    for (std::size_t from = 0; from + count <= bytes.size(); from += 61) {
      std::string tokens(3 * count + 1, kUntouched);
      put_hex_tokens(bytes.data() + from, count, tokens.data());
      EXPECT_EQ(tokens, plain_tokens(bytes.data() + from, count) + kUntouched);
      std::string column(count + 1, kUntouched);
      put_text_column(bytes.data() + from, count, column.data());
      EXPECT_EQ(column, plain_column(bytes.data() + from, count) + kUntouched);
    }
}

// The lines of a piece are the lines the dump writes one at a time.
TEST(PlainLines, TheDumpLinesOfEachRecordAndTheLineEnd) {
  const std::vector<unsigned char> records = every_value_at_every_place();
  for (std::string_view line_end : {"\r\n", "\n"}) {
    std::string expected;
    for (std::size_t r = 0; r < kRecords; ++r) {
      std::array<unsigned char, kRecordLength> record;
      std::copy_n(records.data() + r * kRecordLength, kRecordLength,
                  record.begin());
      char room[kLongestDumpLine];
      expected +=
          format_dump_line(record, kRecordLength, std::nullopt, false, room);
      expected += line_end;
    }
    std::string output(expected.size() + 1, kUntouched);
    EXPECT_EQ(
        put_plain_lines(records.data(), kRecords, line_end, output.data()),
        expected.size());
    EXPECT_EQ(output, expected + kUntouched);
  }
}

} // namespace
