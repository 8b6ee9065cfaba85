// dumphex's readers of Intel HEX and S-records (hex_records.h,
// srec_records.h) into an image (memory_image.h): every check of a record
// with its line and column, records in any order, bytes given twice.
#include "hex_records.h"
#include "srec_records.h"

#include <gtest/gtest.h>

namespace {

// The image as "ADDRESS:BYTES" spans, after join_touching.
std::string spans_of(MemoryImage &image) {
  // Joining first makes the result depend on the bytes and not on how the records cut them: CD at
  // 0102 read before AB at 0100 still gives one span, 00000100:ABCD.
  join_touching(image);
  std::string out;
  for (const auto &[address, bytes] : image.spans)
    out += hex_text(address, 8) + ":" + bytes + " ";
  return out;
}

// One row for check(). The line decides which fields count: 0 asks for a good read and compares
// spans, any other value asks for a fault and compares line, column and why. Lines and columns
// count from 1.
struct ReadCase {
  const char *name;
  std::string text;
  std::string spans;  // of a good read
  std::uint64_t line; // of a fault, 0 for none
  std::size_t column;
  std::string why;
};

// Reads one row into an image of its own, so nothing carries over from the row before. An ASSERT
// that fails leaves this function alone, and the caller's loop goes on with the next row.
void check(const ReadCase &c, bool srec) {
  SCOPED_TRACE(c.name);
  MemoryImage image;
  std::optional<RecordFault> f =
      srec ? read_srec(c.text, image) : read_intel_hex(c.text, image);
  if (c.line == 0) {
    ASSERT_FALSE(f) << f->line << ":" << f->column << ": " << f->why;
    EXPECT_EQ(spans_of(image), c.spans);
    return;
  }
  // Has to be an ASSERT: the lines below dereference f, which is empty after a good read.
  ASSERT_TRUE(f);
  EXPECT_EQ(f->line, c.line);
  EXPECT_EQ(f->column, c.column);
  EXPECT_EQ(f->why, c.why);
}

const std::string kEnd = ":00000001FF\n";

TEST(IntelHexReader, RecordsAndTheirFaults) {
  // Columns follow the record's layout: colon 1, length 2, address 4, type 8, data from 10. For
  // ABC at 0100 the checksum stands at 16 and is 100 - (03+01+00+00+41+42+43) = 100-CA = 36. The
  // rows with a wrong length also hold a checksum that does not match, and expect the length to be
  // named. After an 02 record the byte past offset FFFF goes to the segment's start; after an 04
  // record of FFFF it is a fault.
  const std::vector<ReadCase> cases = {
      {"one record, CR LF", ":0301000041424336\r\n:00000001FF\r\n",
       "00000100:ABC ", 0, 0, ""},
      {"no line end after the last", ":0301000041424336\n:00000001FF",
       "00000100:ABC ", 0, 0, ""},
      {"empty lines pass", "\n:0301000041424336\n\n" + kEnd + "\n",
       "00000100:ABC ", 0, 0, ""},
      {"lower-case digits",
       ":030100004142433"
       "6\n:00000001ff\n",
       "00000100:ABC ", 0, 0, ""},
      {"out of order, joined", ":02010200434474\n:0201000041427A\n" + kEnd,
       "00000100:ABCD ", 0, 0, ""},
      {"04 sets the upper address", ":020000040800F2\n:0100000041BE\n" + kEnd,
       "08000000:A ", 0, 0, ""},
      {"02 sets a segment, whose offsets wrap within it",
       ":020000021000EC\n:02FFFF0041427D\n" + kEnd, "00010000:B 0001FFFF:A ", 0,
       0, ""},
      {"the same bytes twice pass", ":0100000041BE\n:0100000041BE\n" + kEnd,
       "00000000:A ", 0, 0, ""},
      {"a checksum that does not match", ":0301000041424337\n" + kEnd, "", 1,
       16, "checksum 37, the record's bytes give 36"},
      {"not a colon", "0301000041424336\n" + kEnd, "", 1, 1,
       "a record starts with \":\", not \"0\""},
      {"not a hex digit", ":03010000414Z4336\n" + kEnd, "", 1, 13,
       "not a hex digit: \"Z\""},
      {"an odd number of digits", ":030100004142433\n" + kEnd, "", 1, 16,
       "an odd number of hex digits in the record"},
      {"a length the record does not hold", ":04010000414243FF\n" + kEnd, "", 1,
       2, "length 04 (4 bytes), but the record holds 3"},
      {"a length that reaches the line end of the next line",
       ":1000000041BE\n:09000100414141414141414141AD\n" + kEnd, "", 1, 2,
       "length 10 (16 bytes), but the record holds 1"},
      {"too short", ":0000\n" + kEnd, "", 1, 2,
       "a record of fewer than 5 bytes"},
      {"an unknown type", ":00000006FA\n" + kEnd, "", 1, 8,
       "unknown record type 06"},
      {"an 04 of three bytes", ":03000004000000F9\n" + kEnd, "", 1, 2,
       "a record of type 04 holds 2 bytes, not 3"},
      {"past FFFFFFFF", ":02000004FFFFFC\n:02FFFF0041427D\n" + kEnd, "", 2, 4,
       "the record's bytes run past FFFFFFFF"},
      {"another byte at an address", ":0100000041BE\n:0100000042BD\n" + kEnd,
       "", 2, 10, "byte 42 at 00000000, where an earlier record put 41"},
      {"another byte at an address, later in the record",
       ":0200000041427B\n:02000000414479\n" + kEnd, "", 2, 12,
       "byte 44 at 00000001, where an earlier record put 42"},
      {"a second start", ":0400000500000000F7\n:0400000500000000F7\n" + kEnd,
       "", 2, 8, "a second start address"},
      {"a record after the end", kEnd + ":0100000041BE\n", "", 2, 1,
       "a record after the end-of-file record"},
      {"no end", ":0100000041BE\n", "", 2, 1, "no end-of-file record"},
  };
  for (const ReadCase &c : cases)
    check(c, false);
}

TEST(IntelHexReader, StartAddresses) {
  MemoryImage linear;
  ASSERT_FALSE(read_intel_hex(":0400000508000131BD\n" + kEnd, linear));
  ASSERT_TRUE(linear.start);
  EXPECT_EQ(linear.start->address, 0x08000131u);
  EXPECT_FALSE(linear.start->segmented);
  MemoryImage segment;
  ASSERT_FALSE(read_intel_hex(":0400000300007C007D\n" + kEnd, segment));
  ASSERT_TRUE(segment.start);
  EXPECT_TRUE(segment.start->segmented);
  // The offset is kept beside the address, since many segment:offset pairs give the same address.
  EXPECT_EQ(segment.start->offset, 0x7C00);
}

TEST(IntelHexReader, PiecesGiveWhatTheWholeTextGives) {
  // Cut between any two lines: the line numbers go on.
  const std::string lines[] = {":0100000041BE\n", ":0100000042BD\n"};
  MemoryImage image;
  IntelHexReading r(image);
  // A piece without an end-of-file record is good here, while read_intel_hex faults a whole text
  // that lacks one.
  EXPECT_FALSE(read_intel_hex_lines(r, lines[0]));
  std::optional<RecordFault> f = read_intel_hex_lines(r, lines[1]);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->line, 2u);
  EXPECT_EQ(f->column, 10u);
}

TEST(IntelHexReader, ManyRecordsBackwardsMakeOneRegion) {
  std::string text;
  // The test comes before the decrement, so the body sees 3FFF down to 0 and the loop ends there,
  // though the counter is unsigned.
  for (unsigned a = 0x4000; a-- > 0;) {
    if (a % 16 != 0) continue;
    std::string record = ":10" + hex_text(a, 4) + "00";
    unsigned sum = 0x10 + (a >> 8) + (a & 0xFF);
    for (int i = 0; i < 16; ++i) {
      record += "5A";
      sum += 0x5A;
    }
    // For address 3FF0 the sum is 10+3F+F0+5A0 = 6DF, so the checksum is 100-DF = 21. The outer
    // mask turns 100 into 00 when the sum's low byte is 0.
    text += record + hex_text((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\n";
  }
  MemoryImage image;
  ASSERT_FALSE(read_intel_hex(text + kEnd, image));
  EXPECT_EQ(spans_of(image), "00000000:" + std::string(0x4000, 'Z') + " ");
}

TEST(SrecReader, RecordsAndTheirFaults) {
  const std::string end9 = "S9030000FC\n";
  // Here the count stands at column 3, the address at 5 and, in an S1 record, the data from 9. The
  // count takes in address, data and checksum: 2+3+1 = 06 for ABC. The checksum is FF less the
  // sum's low byte: FF-CD = 32. Unlike Intel HEX, data may follow the end record, and the end
  // record may be absent.
  const std::vector<ReadCase> cases = {
      {"S1 and S9", "S106010041424332\n" + end9, "00000100:ABC ", 0, 0, ""},
      {"S2, S3, a count",
       "S205123456411D\nS3060800000041B0\nS5030002FA\n" + end9,
       "00123456:A 08000000:A ", 0, 0, ""},
      {"a checksum that does not match", "S106010041424333\n" + end9, "", 1, 15,
       "checksum 33, the record's bytes give 32"},
      {"not an S", "X106010041424332\n" + end9, "", 1, 1,
       "a record starts with \"S\", not \"X\""},
      {"S4", "S4030000FC\n" + end9, "", 1, 2, "unknown record type \"S4\""},
      {"a count the record does not hold", "S1070100414243FF\n" + end9, "", 1,
       3, "count 07 (7 bytes), but the record holds 6"},
      {"a count that does not match", "S106010041424332\nS5030002FA\n" + end9,
       "", 2, 5, "count 2, but 1 data records in the file"},
      {"S1 past FFFF, as srec_cat writes it", "S105FFFF414279\n" + end9,
       "0000FFFF:AB ", 0, 0, ""},
      {"S3 past FFFFFFFF", "S307FFFFFFFF414279\n" + end9, "", 1, 5,
       "the record's bytes run past FFFFFFFF"},
      {"a second header", "S0030000FC\nS0030000FC\n" + end9, "", 2, 1,
       "a second header record"},
      {"any order, the count first",
       "S5030001FB\n" + end9 + "S106010041424332\n", "00000100:ABC ", 0, 0, ""},
      {"a second end record", end9 + end9, "", 2, 1, "a second end record"},
      {"no end record, as srec_cat writes without a start",
       "S106010041424332\nS5030001FB\n", "00000100:ABC ", 0, 0, ""},
      {"another byte", "S104000041BA\nS104000042B9\n" + end9, "", 2, 9,
       "byte 42 at 00000000, where an earlier record put 41"},
  };
  for (const ReadCase &c : cases)
    check(c, true);
}

TEST(SrecReader, HeaderAndStart) {
  MemoryImage image;
  ASSERT_FALSE(read_srec("S0050000686929\nS70508000131C0\n", image));
  ASSERT_TRUE(image.header);
  EXPECT_EQ(*image.header, "hi");
  ASSERT_TRUE(image.start);
  EXPECT_EQ(image.start->address, 0x08000131u);
  MemoryImage none; // a start of 0 is none
  // S9 also ends a file that has no start address, so its 0 cannot be told from a real start at 0.
  ASSERT_FALSE(read_srec("S9030000FC\n", none));
  EXPECT_FALSE(none.start);
}

} // namespace
