// The hex tokens and the text of dump lines: every way, for every byte
// value at every place of a record, from and to every alignment, gives what
// printf and isprint give, and writes nothing else.
#include "ascii_text.h"
#include "cpu_check.h"
#include "dump_lines.h"
#include "hex_tokens.h"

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

std::vector<Way> text_ways() {
  std::vector<Way> ways = {{"the one the program takes", put_record_texts},
                           {"bytewise", put_record_texts_bytewise}};
#ifdef __SSE2__
  ways.push_back({"SSE2", put_record_texts_sse2});
#endif
  return ways;
}

// The rules, written apart from the code under test.
std::string printed_tokens(const unsigned char *bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    char token[4];
    std::snprintf(token, sizeof token, "%02X ", bytes[i]);
    text += token;
  }
  return text;
}

std::string printed_text(const unsigned char *bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) // isprint of the "C" locale
    text += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
  return text;
}

using Rule = std::string (*)(const unsigned char *, std::size_t);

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
// what `rule` gives, and every other character of the output untouched.
void check_way(const Way &way, std::size_t width, Rule rule) {
  const std::vector<unsigned char> records = every_value_at_every_place();
  std::vector<std::string> pieces;
  for (std::size_t r = 0; r < kRecords; ++r)
    pieces.push_back(rule(records.data() + r * kRecordLength, kRecordLength));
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

TEST(RecordTokens, EveryWayGivesThePrintedTokens) {
  for (const Way &way : token_ways())
    check_way(way, kTokenRunLength, printed_tokens);
}

TEST(RecordTexts, EveryWayGivesThePrintableBytes) {
  for (const Way &way : text_ways())
    check_way(way, kRecordLength, printed_text);
}

TEST(RecordTokens, NoRecordsWriteNothing) {
  const unsigned char record[kRecordLength] = {};
  for (const std::vector<Way> &ways : {token_ways(), text_ways()})
    for (const Way &way : ways) {
      std::string output(64, kUntouched);
      way.put(record, 0, output.data(), kTokenRunLength);
      EXPECT_EQ(output, std::string(64, kUntouched)) << way.name;
    }
}

// The short last line of --exact: any count of bytes, every value, its
// tokens and text as those of a whole line, the text in its place.
TEST(DumpLines, AShortLineOfAnyCount) {
  const std::vector<unsigned char> bytes = every_value_at_every_place();
  for (bool text : {false, true})
    for (std::size_t count = 1; count <= kRecordLength; ++count)
      for (std::size_t from = 0; from + kRecordLength <= bytes.size();
           from += 61) {
        std::string expected = printed_tokens(bytes.data() + from, count);
        if (text)
          expected += std::string(3 * (kRecordLength - count), ' ') + "; |" +
                      printed_text(bytes.data() + from, count) + "|";
        std::string line(kLongestDumpLine + 1, kUntouched);
        std::size_t length = put_short_line(bytes.data() + from, count, 0,
                                            {false, text, "\n"}, line.data());
        EXPECT_EQ(line.substr(0, length + 1), expected + "\n" + kUntouched);
      }
}

// The lines of a piece are the dump lines of its records, one after another.
TEST(DumpLines, TheDumpLinesOfEachRecordAndTheLineEnd) {
  const std::vector<unsigned char> records = every_value_at_every_place();
  for (std::string_view line_end : {"\r\n", "\n"}) {
    std::string expected;
    for (std::size_t r = 0; r < kRecords; ++r)
      expected +=
          printed_tokens(records.data() + r * kRecordLength, kRecordLength) +
          std::string(line_end);
    std::string output(dump_lines_room(kRecords), kUntouched);
    std::size_t length = put_dump_lines(
        records.data(), kRecords, 0, {false, false, line_end}, output.data());
    EXPECT_EQ(output.substr(0, length + 1), expected + kUntouched);
  }
}

} // namespace
