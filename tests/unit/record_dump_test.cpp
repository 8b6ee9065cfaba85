// Dump lines are upper-case with a leading zero and a blank after each
// byte.
#include "record_dump.h"

#include <gtest/gtest.h>

namespace {

TEST(DumpLine, TwoUpperCaseDigitsAndABlankPerByte) {
  std::array<unsigned char, kRecordLength> record{};
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<unsigned char>(i);
  record[12] = 0x0A;
  record[13] = 0x80;
  record[14] = 0xFF;
  record[15] = 0xab;
  std::string line;
  format_dump_line(record, line);
  EXPECT_EQ(line, "00 01 02 03 04 05 06 07 08 09 0A 0B 0A 80 FF AB ");
}

} // namespace
