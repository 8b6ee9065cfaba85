// packhex's records of an image (image_records.h) and its ";@" lines
// (image_notes.h): records checked by hand against the formats, cut where
// they must be, and the notes read or refused.
#include "image_notes.h"
#include "image_records.h"

#include <gtest/gtest.h>

namespace {

ImageRecords records(ImageFormat format, std::size_t size = 16) {
  ImageRecords r;
  r.format = format;
  r.record_size = size;
  return r;
}

// Runs the whole sequence for one block: set up, put the bytes, end. The text is copied into a
// string because r is gone once this returns.
std::string ihex(std::uint64_t address, std::string_view bytes,
                 std::size_t size = 16) {
  ImageRecords r = records(ImageFormat::ihex, size);
  put_image_bytes(r, address, bytes);
  end_ihex(r);
  return std::string(records_text(r));
}

TEST(ImageRecords, IntelHexRecordsAndTheirChecksums) {
  // The sums worked out by hand: 03+01+00+00+41+42+43 = C9, 100-C9 = 37.
  EXPECT_EQ(ihex(0x100, "ABC"), ":0301000041424336\r\n:00000001FF\r\n");
  // An empty block leaves no data record behind, just the end-of-file record.
  EXPECT_EQ(ihex(0, ""), ":00000001FF\r\n");
  // 16 bytes a record, the last one shorter.
  EXPECT_EQ(ihex(0, std::string(17, '\0')),
            ":1000000000000000000000000000000000000000F0\r\n"
            ":0100100000EF\r\n:00000001FF\r\n");
  // The second record's address moves on by the record size: 0003, with checksum 100 - (01+03+44)
  // = B8.
  EXPECT_EQ(ihex(0, "ABCD", 3),
            ":0300000041424337\r\n:0100030044B8\r\n:00000001FF\r\n");
}

// A data record carries 16 bits of address, so a record may not cross a multiple of 10000 even
// when its size would allow it. After the 04 record the offsets start again at 0000. Below 10000
// no 04 record is written, as the upper half is 0 from the start.
TEST(ImageRecords, IntelHexCutsAt64KiBAndGivesTheUpperAddress) {
  // Four bytes from FFFE: two below 10000, then an 04 record and two more.
  EXPECT_EQ(ihex(0xFFFE, "ABCD"),
            ":02FFFE0041427E\r\n:020000040001F9\r\n:02000000434477\r\n"
            ":00000001FF\r\n");
  // Far up: the 04 record first.
  EXPECT_EQ(ihex(0x08000000, "A"),
            ":020000040800F2\r\n:0100000041BE\r\n:00000001FF\r\n");
}

TEST(ImageRecords, BlocksThatFollowFillTheRecordAndAGapEndsIt) {
  ImageRecords r = records(ImageFormat::ihex, 4);
  put_image_bytes(r, 0, "AB");
  EXPECT_EQ(records_text(r), ""); // waits for the bytes after it
  put_image_bytes(r, 2, "CDE");
  // CDE fills the waiting record up to four bytes, and E now waits in its turn.
  EXPECT_EQ(records_text(r), ":0400000041424344F2\r\n");
  put_image_bytes(r, 0x10, "F"); // a gap: E's record ends
  end_ihex(r);
  // The text holds all records since the start, not just those added after the last look.
  EXPECT_EQ(records_text(r), ":0400000041424344F2\r\n:0100040045B6\r\n"
                    ":0100100046A9\r\n:00000001FF\r\n");
}

TEST(ImageRecords, IntelHexStartAddresses) {
  ImageRecords r = records(ImageFormat::ihex);
  r.start = ImageStart{0x08000131};
  end_ihex(r);
  EXPECT_EQ(records_text(r), ":0400000508000131BD\r\n:00000001FF\r\n");
  // A fresh ImageRecords, so that the text of the first half does not stand before the second.
  r = records(ImageFormat::ihex);
  r.start = ImageStart{0x7C00, true, 0, 0x7C00};
  r.line_end = "\n";
  end_ihex(r);
  EXPECT_EQ(records_text(r), ":0400000300007C007D\n:00000001FF\n");
}

TEST(ImageRecords, SRecordsOfEachAddressSize) {
  struct Case {
    // The address of the last byte, not the one after it: FFFF still fits two bytes, 10000 needs
    // three. No value stands for an image without data. The start counts too, because the end
    // record carries it at the same width as the data addresses.
    std::optional<std::uint64_t> highest;
    std::optional<ImageStart> start;
    std::size_t bytes;
  };
  for (const Case &c : std::initializer_list<Case>{
           {std::nullopt, std::nullopt, 2},
           {0xFFFF, std::nullopt, 2},
           {0x10000, std::nullopt, 3},
           {0xFFFFFF, std::nullopt, 3},
           {0x1000000, std::nullopt, 4},
           {0x10, ImageStart{0x1000000}, 4},
           {0x10, ImageStart{0x10000}, 3},
       })
    EXPECT_EQ(srec_address_bytes(c.highest, c.start), c.bytes);
  ImageRecords r = records(ImageFormat::srec);
  // begin_srec writes the header record, also when no header is set, and takes the address size
  // that picks the pair of data and end records: 2 gives S1 and S9, 3 gives S2 and S8, 4 gives S3
  // and S7.
  begin_srec(r, 2);
  put_image_bytes(r, 0x100, "ABC");
  end_srec(r);
  // S1: 06+01+00+41+42+43 = CE, FF-CE = 31.
  EXPECT_EQ(records_text(r), "S00300"
                    "00FC\r\nS106010041424332\r\nS5030001FB\r\n"
                    "S9030000FC\r\n");
  r = records(ImageFormat::srec);
  r.header = "hi";
  r.start = ImageStart{0x08000131};
  r.line_end = "\n";
  begin_srec(r, 4);
  put_image_bytes(r, 0x08000000, "A");
  end_srec(r);
  EXPECT_EQ(records_text(r), "S0050000686929\nS3060800000041B0\nS5030001FB\n"
                    "S70508000131C0\n");
  r = records(ImageFormat::srec);
  begin_srec(r, 3);
  put_image_bytes(r, 0x123456, "A");
  end_srec(r);
  EXPECT_EQ(records_text(r), "S0030000FC\r\nS205123456411D\r\nS5030001FB\r\n"
                    "S804000000FB\r\n");
}

TEST(ImageRecords, SRecordsKeepToTheirLimitsAndCountPastFFFF) {
  ImageRecords r = records(ImageFormat::srec, kMostSrecRecord);
  begin_srec(r, 4); // S3 holds 250 bytes at most
  put_image_bytes(r, 0, std::string(251, 'x'));
  end_srec(r);
  // The header record S0030000FC and its CR LF take 12 characters, so the first data record starts
  // at 12. Its count is full: 4 address bytes, 250 of data and the checksum make 255.
  EXPECT_EQ(records_text(r).substr(12, 4), "S3FF");
  EXPECT_EQ(r.data_records, 2u);
  r = records(ImageFormat::srec, 1);
  begin_srec(r, 2);
  put_image_bytes(r, 0, std::string(0x10000, 'x'));
  end_srec(r);
  // 65536 records: S6 with three bytes of count, then S9.
  EXPECT_NE(records_text(r).find("\r\nS6040100"
                        "00FA\r\nS9030000FC\r\n"),
            std::string::npos);
  r = records(ImageFormat::srec, 1);
  // Setting the counter stands in for writing 16777216 records. begin_srec is not called, so no
  // header record comes before S9.
  r.data_records = 0x1000000; // past FFFFFF: no count record
  end_srec(r);
  EXPECT_EQ(records_text(r), "S9030000FC\r\n");
}

TEST(ImageNotes, StartAndHeaderLines) {
  struct Case {
    std::string line;
    Fault fault;
    std::size_t column;
  };
  // Columns count from 1: a start value begins at 9, a header value at 10. A line without a start
  // value is faulted at column 1, while a header without one passes. A backslash inside the quotes
  // is refused where it stands, and text after the closing quote right behind that quote.
  const std::vector<Case> cases = {
      {";@start 08000131", Fault::none, 0},
      {";@start 0000:7C00 ; the boot sector", Fault::none, 0},
      {";@start 100000000", Fault::bad_start, 9},
      {";@start 10000:0", Fault::bad_start, 9},
      {";@start", Fault::bad_start, 1},
      {";@start 12 34", Fault::bad_start, 9},
      {";@start xyz", Fault::bad_start, 9},
      {";@header \"Hello, world\"", Fault::none, 0},
      {";@header 48 69 00", Fault::none, 0},
      {";@header", Fault::none, 0},
      {";@header \"open", Fault::bad_header, 10},
      {";@header \"a\\b\"", Fault::bad_header, 12},
      {";@header \"a\" x", Fault::bad_header, 13},
      {";@header 48 1FF", Fault::bad_header, 13},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // Lines with a bad value must be recognised as well, or their faults would not be reported.
    EXPECT_TRUE(is_image_note(c.line));
    // Fresh for each case: a second start or header in the same records is a fault of its own.
    ImageRecords r;
    LineFault f = read_image_note(c.line, r);
    EXPECT_EQ(f.kind, c.fault);
    if (f) {
      EXPECT_EQ(f.column, c.column);
    }
  }
  for (const char *other : {";@starts 1", "; @start 1", ";@head x", ";start"})
    EXPECT_FALSE(is_image_note(other)) << other;
  ImageRecords r;
  EXPECT_FALSE(read_image_note(";@start 0000:7C00", r));
  ASSERT_TRUE(r.start);
  EXPECT_TRUE(r.start->segmented);
  EXPECT_EQ(r.start->address, 0x7C00u);
  EXPECT_EQ(read_image_note(";@start 1", r).kind, Fault::second_note);
  EXPECT_FALSE(read_image_note(";@header 48 69", r));
  EXPECT_EQ(*r.header, "Hi");
  EXPECT_EQ(read_image_note(";@header \"x\"", r).kind, Fault::second_note);
  // The header has to fit one S0 record: a count of at most 255, less 2 address bytes and the
  // checksum, leaves 252.
  ImageRecords longest;
  EXPECT_FALSE(
      read_image_note(";@header \"" + std::string(252, 'x') + "\"", longest));
  ImageRecords too_long;
  EXPECT_EQ(
      read_image_note(";@header \"" + std::string(253, 'x') + "\"", too_long)
          .kind,
      Fault::header_too_long);
}

} // namespace
