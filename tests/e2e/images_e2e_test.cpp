// Firmware images through the listing: packhex --to writes Intel HEX and
// S-records, dumphex --from reads them into a listing at their addresses,
// and both are held to objcopy and srecord (srec_cat, srec_cmp,
// srec_info), which read what packhex writes and write what dumphex reads.
#include "screen.h"
#include "test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// Tests run the real programs on small inputs in a temporary folder and compare exit status, error
// text and output bytes. Tables of hand-written records go through check_cases, which picks the
// direction, while the larger tests build random sparse images with sparse_image and work out the
// expected listing with listing_of, without either program. The peer tests pass files between
// these programs and outside tools through a shell, and are skipped where a tool is not installed.
// The last test makes allocations fail one after another and checks which place reports it.
RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 std::vector<std::string> args) {
  return run_executable(p.exe, args, in_folder(dir.path()));
}

// The output "out" of packhex -q OPTIONS in out, from the listing.
RunResult pack_to(const TempDir &dir, const std::string &listing,
                  std::vector<std::string> options) {
  // The input is named "in" because the expected error texts start with that name, as in "in:2:1:
  // error".
  write_file(dir / "in", listing);
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"in", "out"});
  return run_in(dir, packhex(), args);
}

// The counterpart for dumphex. It adds no format of its own, so the caller's options must hold the
// --from that makes "in" be read as records.
RunResult dump_from(const TempDir &dir, const std::string &records,
                    std::vector<std::string> options) {
  write_file(dir / "in", records);
  std::vector<std::string> args = {"-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"in", "out"});
  return run_in(dir, dumphex(), args);
}

// One row of a table for check_cases. The same type serves both directions: the input is a listing
// for packhex or records for dumphex, and the output is the other of the two.
struct ImageCase {
  const char *name;
  std::string input;
  std::vector<std::string> options;
  int status;
  // Compared only where the expected status is 0. Rows that expect an error leave it empty, and
  // that says nothing about what "out" then holds.
  std::string output; // of a good run
  std::string errors; // the input named "in"
};

// Runs the rows through dumphex if dump is set, else through packhex. The checks are EXPECTs, so a
// row that fails does not keep the later rows from running.
void check_cases(const std::vector<ImageCase> &cases, bool dump) {
  for (const ImageCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so an "out" left by an earlier row cannot be taken for this row's
    // result.
    TempDir dir;
    RunResult r = dump ? dump_from(dir, c.input, c.options)
                       : pack_to(dir, c.input, c.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
    if (c.status == 0) {
      EXPECT_EQ(read_file(dir / "out"), c.output);
    }
  }
}

// The end record that closes an Intel HEX file: no data, address 0000, type 01, so the checksum is
// 100h - 01 = FF. It ends in CR LF, so the rows with --lf spell the record out instead.
const std::string kEof = ":00000001FF\r\n";

// The checksum makes the sum of a record's bytes 0 modulo 100h. In the first row 03 + 01 + 00 + 00
// + 41 + 42 + 43 = CA, and 100h - CA = 36. In the row at the 64 KiB boundary, 41 lands on FFFF
// with no 04 record before it, as the upper address starts at 0; then a 04 record sets it to 0001,
// and 42 follows at offset 0000.
TEST(Images, PackhexWritesIntelHex) {
  const std::vector<ImageCase> cases = {
      {"the labels give the addresses",
       "/0100: 41 42 43\r\n/0103:\r\n",
       {"--to=ihex"},
       0,
       ":0301000041424336\r\n" + kEof,
       ""},
      {"no labels: from --origin",
       "41\r\n",
       {"--to=ihex", "--origin=10"},
       0,
       ":0100100041AE\r\n" + kEof,
       ""},
      {"no labels, no origin: from 0",
       "41 42\r\n",
       {"--to=ihex"},
       0,
       ":0200000041427B\r\n" + kEof,
       ""},
      {"a gap is not written, and no record goes across it",
       "/0000: 41 42\r\n/0002:\r\n/0010: 43\r\n/0011:\r\n",
       {"--to=ihex"},
       0,
       ":0200000041427B\r\n:0100100043AC\r\n" + kEof,
       ""},
      {"--fill fills the gap with records",
       "/0000: 41\r\n/0001:\r\n/0003: 42\r\n",
       {"--to=ihex", "--fill=FF"},
       0,
       ":0400000041FFFF427B\r\n" + kEof,
       ""},
      {"--record-size",
       "41 42 43 44 45\r\n",
       {"--to=ihex", "--record-size=2"},
       0,
       ":0200000041427B\r\n:02000200434475\r\n:0100040045B6\r\n" + kEof,
       ""},
      {"a 64 KiB boundary cuts a record; 04 where the upper address changes",
       "/FFFF: 41 42\r\n/10001:\r\n",
       {"--to=ihex"},
       0,
       ":01FFFF0041C0\r\n:020000040001F9\r\n:0100000042BD\r\n" + kEof,
       ""},
      {"the start as 05, the header left out",
       ";@header \"boot\"\r\n;@start 08000131\r\n/08000000: 41\r\n",
       {"--to=ihex"},
       0,
       ":020000040800F2\r\n:0100000041BE\r\n:0400000508000131BD\r\n" + kEof,
       ""},
      {"a segment start as 03",
       ";@start 0000:7C00\r\n",
       {"--to=ihex"},
       0,
       ":0400000300007C007D\r\n" + kEof,
       ""},
      {"--lf",
       "/0100: 41\r\n",
       {"--to=ihex", "--lf"},
       0,
       ":0101000041BD\n:00000001FF\n",
       ""},
      {"an empty listing: the end of file alone",
       "",
       {"--to=ihex"},
       0,
       kEof,
       ""},
      {"another tool's listing to an image",
       "00000010: 4142                                     AB\n",
       {"--from=xxd", "--to=ihex"},
       0,
       ":020010004142"
       "6B\r\n" +
           kEof,
       ""},
  };
  check_cases(cases, false);
}

// The count byte covers address, data and checksum, and the checksum is the complement of the sum.
// In the first row the count is 2 + 3 + 1 = 06, the sum 06 + 01 + 00 + 41 + 42 + 43 = CD, and FF -
// CD = 32. One address width holds for the whole file, taken from the highest address or the
// start: a start of 00010000 turns even a byte at 0 into an S2 record.
TEST(Images, PackhexWritesSRecords) {
  // The S0 record of an empty header, expected wherever the listing has no ";@header" line: an
  // S-record file gets a header record either way.
  const std::string s0 = "S0030000FC\r\n";
  const std::vector<ImageCase> cases = {
      {"S19, an empty header",
       "/0100: 41 42 43\r\n",
       {"--to=srec"},
       0,
       s0 + "S106010041424332\r\nS5030001FB\r\nS9030000FC\r\n",
       ""},
      {"S28 past FFFF",
       "/123456: 41\r\n",
       {"--to=srec"},
       0,
       s0 + "S205123456411D\r\nS5030001FB\r\nS804000000FB\r\n",
       ""},
      {"S37 past FFFFFF, the start and the header",
       ";@header \"hi\"\r\n;@start 08000131\r\n/08000000: 41\r\n",
       {"--to=srec", "--lf"},
       0,
       "S0050000686929\nS3060800000041B0\nS5030001FB\nS70508000131C0\n",
       ""},
      {"a start past FFFF makes S28 of low addresses",
       ";@start 00010000\r\n/0000: 41\r\n",
       {"--to=srec"},
       0,
       s0 + "S20500000041B9\r\nS5030001FB\r\nS804010000FA\r\n",
       ""},
      {"a header of bytes",
       ";@header 00 FF\r\n",
       {"--to=srec"},
       0,
       "S005000000FFFB\r\nS5030000FC\r\nS9030000FC\r\n",
       ""},
      {"two regions, a record each",
       "/0000: 41\r\n/0001:\r\n/0100: 42\r\n",
       {"--to=srec"},
       0,
       s0 + "S104000041BA\r\nS104010042B8\r\nS5030002FA\r\nS9030000FC\r\n",
       ""},
  };
  check_cases(cases, false);
}

// An S5 record counts in 16 bits, so at most FFFF records. One record more than 10000h needs the
// 24 bits of S6.
TEST(Images, AnImageOfMoreThanFFFFRecordsCountsWithS6) {
  TempDir dir;
  std::string listing;
  // One byte a line at addresses 0 to 10000h. With --record-size=1 below, that makes 10001h data
  // records.
  for (int i = 0; i < 0x10001; ++i)
    listing += "5A\n";
  ASSERT_EQ(
      pack_to(dir, listing, {"--to=srec", "--record-size=1", "--lf"}).status,
      0);
  const std::string out = read_file(dir / "out");
  // S28 as the last address is 10000; 10001 records.
  EXPECT_TRUE(out.ends_with("S604010001F9\nS804000000FB\n"))
      << out.substr(out.size() - 40);
}

// Errors about addresses point at the start of the line, even where a later byte is the one that
// does not fit: in "/FFFFFFFE: 41 42 43" the third byte is past the end, and the error still says
// column 1. Errors in a note point at the text that is wrong, so "0x100" after ";@start " is at
// column 9.
TEST(Images, InvalidListingsForAnImage) {
  // A label alone on its line closes a region, and the next label may then leave a gap. Without it
  // a jump is an error, as in the last row, where 0102 follows a single byte at 0100. The header
  // limit of 252 is the largest count, 255, less two address bytes and the checksum.
  const std::vector<ImageCase> cases = {
      {"a byte past FFFFFFFF, in a line",
       "/FFFFFFF0: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n"
       "/100000000: 10\r\n",
       {"--to=ihex"},
       1,
       "",
       "in:2:1: error: a byte past FFFFFFFF, the last address of an image\n"},
      {"a byte past FFFFFFFF, later in a line",
       "; first\r\n/FFFFFFFE: 41 42 43\r\n",
       {"--to=srec"},
       1,
       "",
       "in:2:1: error: a byte past FFFFFFFF, the last address of an image\n"},
      {"the end label at 100000000 is no byte",
       "/FFFFFFFF: 41\r\n/100000000:\r\n",
       {"--to=ihex"},
       0,
       ":02000004FFFFFC\r\n:01FFFF0041C0\r\n" + kEof,
       ""},
      {"a gap filled past FFFFFFFF",
       "/0000: 41\r\n/0001:\r\n/100000001: 42\r\n",
       {"--to=ihex", "--fill=0"},
       1,
       "",
       "in:3:1: error: a byte past FFFFFFFF, the last address of an image\n"},
      {"a start that is none",
       ";@start 0x100\r\n",
       {"--to=ihex"},
       1,
       "",
       "in:1:9: error: invalid start \"0x100\": hex digits up to FFFFFFFF, "
       "or SSSS:OOOO\n"},
      {"a header that is none",
       ";@header \"tab\there\"\r\n",
       {"--to=srec"},
       1,
       "",
       "in:1:14: error: invalid header \"\\x09\": printable text in double "
       "quotes, without \" and \\, or hex bytes\n"},
      {"a second start",
       ";@start 1\r\n41\r\n;@start 2\r\n",
       {"--to=ihex"},
       1,
       "",
       "in:3:1: error: a second \";@start\" line\n"},
      {"a header too long for S0",
       ";@header \"" + std::string(253, 'x') + "\"\r\n",
       {"--to=srec"},
       1,
       "",
       "in:1:1: error: a header of more bytes than the 252 an S0 record "
       "holds\n"},
      {"labels are checked",
       "/0100: 41\r\n/0102: 42\r\n",
       {"--to=ihex"},
       1,
       "",
       "in:2:1: error: address label \"/0102:\" but the line starts at "
       "0101\n"},
  };
  check_cases(cases, false);
  // The screen as for any invalid input.
  TempDir dir;
  write_file(dir / "in", ";@start 0x100\r\n");
  // Run without the -q that pack_to puts in, since the text on the screen is what is compared
  // here.
  RunResult r = run_in(dir, packhex(), {"--to=ihex", "in", "out"});
  EXPECT_EQ(after_announcement(r.screen), invalid_input_message(1));
}

// Without --to the output is a plain binary, and the ";@" lines are not parsed: neither a start
// that would be invalid nor a header with an open quote stops the run. Only the 41 is left, the
// letter A.
TEST(Images, NotesAreCommentsForABinary) {
  TempDir dir;
  ASSERT_EQ(
      pack_to(dir, ";@start 0x100 (any text)\r\n;@header \"\r\n41\r\n", {})
          .status,
      0);
  EXPECT_EQ(read_file(dir / "out"), "A");
}

// The limits follow from a count of one byte. An Intel HEX record counts its data alone, so up to
// 255. An S-record also counts the address and the checksum, which leaves 252, 251 or 250 for
// addresses of two, three or four bytes. In the row with --record-size=x before --to=ihex the
// message still names Intel HEX, so the size has to be judged after all the options are read.
TEST(Images, PackhexUsageErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--lf", "in", "out"}, "option '--lf' needs '--to'"},
      {{"--record-size=8", "in", "out"}, "option '--record-size' needs '--to'"},
      {{"--to=ihex", "--patch", "in", "out"},
       "option '--to' does not go with '--patch': a patch writes bytes into "
       "a file"},
      {{"--to=elf", "in", "out"}, "invalid format 'elf': ihex or srec"},
      {{"--to=ihex", "--record-size=0", "in", "out"},
       "invalid record size '0': 1 to 255 bytes an Intel HEX record"},
      {{"--to=ihex", "--record-size=256", "in", "out"},
       "invalid record size '256': 1 to 255 bytes an Intel HEX record"},
      {{"--record-size=x", "--to=ihex", "in", "out"},
       "invalid record size 'x': 1 to 255 bytes an Intel HEX record"},
      {{"--to=srec", "--record-size=253", "in", "out"},
       "invalid record size '253': 1 to 252 bytes an S-record (251 in S28, "
       "250 in S37)"},
  };
  for (const auto &[args, problem] : cases) {
    SCOPED_TRACE(problem);
    TempDir dir;
    // The input is good, so the options alone can be the reason for status 2.
    write_file(dir / "in", "41\r\n");
    RunResult r = run_in(dir, packhex(), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "packhex: " + problem + "\n");
    EXPECT_EQ(r.screen, usage_screen(packhex()));
    // A usage error has to be found before the output is opened: no "out" may be left behind.
    EXPECT_FALSE(file_exists(dir / "out"));
  }
  // The largest sizes are taken.
  TempDir dir;
  // The listing holds a single byte, so this shows that the limits themselves are accepted, not
  // that a record of that length is written.
  EXPECT_EQ(pack_to(dir, "41\r\n", {"--to=ihex", "--record-size=255"}).status,
            0);
  EXPECT_EQ(pack_to(dir, "41\r\n", {"--to=srec", "--record-size=252"}).status,
            0);
}

// Lines break at multiples of 16, not after 16 bytes: a region from 0105 has 11 bytes on its first
// line, up to 010F, and the other 5 at 0110. With --ascii the text column stays in place on a
// short line: 16 tokens take 48 columns, three take 9, so 39 blanks fill the rest. Records may
// come in any order, but two that give one address different bytes are an error, reported at the
// later byte.
TEST(Images, DumphexListsIntelHex) {
  const std::vector<ImageCase> cases = {
      {"a region closed by its end label",
       ":0301000041424336\r\n" + kEof,
       {"--from=ihex"},
       0,
       "/0100: 41 42 43 \r\n/0103:\r\n",
       ""},
      {"lines at multiples of 16, the first one shorter",
       ":100105000102030405060708090A0B0C0D0E0F1062\r\n" + kEof,
       {"--from=ihex", "--lf"},
       0,
       "/0105: 01 02 03 04 05 06 07 08 09 0A 0B \n/0110: 0C 0D 0E 0F 10 \n"
       "/0115:\n",
       ""},
      {"regions in address order, records out of order",
       ":0100100042AD\r\n:0100000041BE\r\n" + kEof,
       {"--from=ihex"},
       0,
       "/0000: 41 \r\n/0001:\r\n/0010: 42 \r\n/0011:\r\n",
       ""},
      {"the start, linear and by segment",
       ":0400000508000131BD\r\n" + kEof,
       {"--from=ihex"},
       0,
       ";@start 08000131\r\n",
       ""},
      {"a segment start",
       ":0400000300007C007D\r\n" + kEof,
       {"--from=ihex"},
       0,
       ";@start 0000:7C00\r\n",
       ""},
      {"--ascii",
       ":03000000414243"
       "37\r\n" +
           kEof,
       {"--from=ihex", "--ascii"},
       0,
       "/0000: 41 42 43 " + std::string(39, ' ') + "; |ABC|\r\n/0003:\r\n",
       ""},
      {"addresses past 64 KiB and past 16 MiB",
       ":020000040100F9\r\n:0100000041BE\r\n:020000040001F9\r\n"
       ":0100000042BD\r\n" +
           kEof,
       {"--from=ihex"},
       0,
       // Every label as wide as the widest, the last end label.
       "/0010000: 42 \r\n/0010001:\r\n/1000000: 41 \r\n/1000001:\r\n",
       ""},
      {"a checksum that does not match",
       ":0301000041424337\r\n" + kEof,
       {"--from=ihex"},
       1,
       "",
       "in:1:16: error: checksum 37, the record's bytes give 36\n"},
      {"two records that give one address different bytes",
       ":0100000041BE\r\n:0100000042BD\r\n" + kEof,
       {"--from=ihex"},
       1,
       "",
       "in:2:10: error: byte 42 at 00000000, where an earlier record put "
       "41\n"},
  };
  check_cases(cases, true);
}

// Header and start come before the regions. An end record with address 0 gives no ";@start" line,
// as the first row shows. A header is listed as text only if it can be read back from between
// double quotes, so one that holds a quote itself, 22h, is listed as hex bytes.
TEST(Images, DumphexListsSRecords) {
  const std::vector<ImageCase> cases = {
      {"S19 with a header of text",
       "S006000068692107\r\nS106010041424332\r\nS5030001FB\r\nS9030000FC\r\n",
       {"--from=srec"},
       0,
       ";@header \"hi!\"\r\n/0100: 41 42 43 \r\n/0103:\r\n",
       ""},
      {"a header of bytes, a start, S37",
       "S00500000001F9\nS3060800000041B0\nS70508000131C0\n",
       {"--from=srec"},
       0,
       ";@header 00 01\r\n;@start 08000131\r\n/8000000: 41 \r\n/8000001:\r\n",
       ""},
      {"a header with a quote is bytes",
       "S004000022D9\nS9030000FC\n",
       {"--from=srec"},
       0,
       ";@header 22\r\n",
       ""},
      {"a count that does not match",
       "S106010041424332\nS5030002FA\nS9030000FC\n",
       {"--from=srec"},
       1,
       "",
       "in:2:5: error: count 2, but 1 data records in the file\n"},
      {"a second end record",
       "S9030000FC\nS9030000FC\n",
       {"--from=srec"},
       1,
       "",
       "in:2:1: error: a second end record\n"},
  };
  check_cases(cases, true);
}

// The first record is good and the fault is in the second, so the run fails after it has already
// read data. "out" must then not be made if it was missing, and must keep its content if it was
// there.
TEST(Images, ABadRecordLeavesTheOutputAsItWas) {
  TempDir dir;
  write_file(dir / "in", ":0100000041BE\r\n:01000000Z1BE\r\n" + kEof);
  RunResult r = run_in(dir, dumphex(), {"--from=ihex", "in", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_announcement(r.screen), invalid_input_message(2));
  EXPECT_EQ(r.errors, "in:2:10: error: not a hex digit: \"Z\"\n");
  EXPECT_FALSE(file_exists(dir / "out"));
  write_file(dir / "out", "kept");
  EXPECT_EQ(run_in(dir, dumphex(), {"-q", "--from=ihex", "in", "out"}).status,
            1);
  EXPECT_EQ(read_file(dir / "out"), "kept");
}

// A sparse image of random regions, some past 64 KiB and 16 MiB, as
// Intel HEX records in a shuffled order, made here from the format.
struct Sparse {
  // Start address and bytes of each region. They must be in ascending order and must not touch or
  // overlap, since listing_of writes them in this order, each with its own end label.
  std::vector<std::pair<std::uint32_t, std::string>> regions;
  std::string records; // Intel HEX, records out of order
};

// Two upper-case digits for the low eight bits; higher bits are dropped. ihex_record relies on
// this when it passes a whole offset to get its low byte: 7C05h gives "05".
std::string hex2(unsigned b) {
  const char *d = "0123456789ABCDEF";
  return {d[(b >> 4) & 15], d[b & 15]};
}

// Makes one record with its line end. The data may be at most 255 bytes and the offset at most
// FFFF, as the fields have no room for more.
std::string ihex_record(unsigned type, unsigned offset,
                        const std::string &data) {
  std::string r = ":" + hex2(static_cast<unsigned>(data.size())) +
                  hex2(offset >> 8) + hex2(offset) + hex2(type);
  unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) +
                 (offset & 0xFF) + type;
  for (char c : data) {
    r += hex2(static_cast<unsigned char>(c));
    sum += static_cast<unsigned char>(c);
  }
  // The outer mask matters when the sum is a multiple of 100h: 100h - 0 has to give 00. For the
  // upper address 0800 in a type 04 record the sum is 02 + 04 + 08 = 0E, and the checksum F2.
  return r + hex2((0x100 - (sum & 0xFF)) & 0xFF) + "\r\n";
}

// The same seed gives the same regions and bytes, so a failure can be repeated. Records hold up to
// 16 bytes counted from the region's start, so for a start such as 7C05 they do not match the
// lines of the listing, and dumphex has to join and cut them anew.
Sparse sparse_image(unsigned seed) {
  Sparse s;
  std::mt19937 random(seed);
  // The starts are picked for their borders: 7C05 is no multiple of 16, FFF0 runs over 64 KiB, and
  // FFFFFF is the last address below 16 MiB. With 40 to 339 bytes each, the regions stay apart.
  const std::uint32_t starts[] = {0x0,      0x7C05,   0xFFF0,
                                  0x123456, 0xFFFFFF, 0x08000000};
  for (std::uint32_t start : starts)
    s.regions.push_back({start, random_bytes(40 + random() % 300, seed++)});
  // Each entry is a type 04 record together with the data record that needs it, in one string.
  // Shuffling moves them as a unit; apart, a data record would take its upper address from
  // whatever came before it.
  std::vector<std::string> lines;
  for (const auto &[start, bytes] : s.regions)
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
      const std::uint32_t a = start + static_cast<std::uint32_t>(at);
      std::string data = bytes.substr(at, 16);
      // Never across 64 KiB within one record.
      const std::size_t room = 0x10000 - (a & 0xFFFF);
      std::string rest;
      // Only the region at FFFFFF gets here: its first 16 bytes have room for 1 before the border,
      // so one byte goes to offset FFFF and the other 15 to offset 0 under the next upper address.
      if (data.size() > room) {
        rest = data.substr(room);
        data.resize(room);
      }
      // The upper 16 bits of the address, high byte first; the casts keep the low eight bits of
      // each shift. For 08000000 they are 08 and 00.
      std::string upper(1, static_cast<char>(a >> 24));
      upper += static_cast<char>(a >> 16);
      lines.push_back(ihex_record(4, 0, upper) +
                      ihex_record(0, a & 0xFFFF, data));
      if (!rest.empty()) {
        const std::uint32_t b = a + static_cast<std::uint32_t>(room);
        std::string up(1, static_cast<char>(b >> 24));
        up += static_cast<char>(b >> 16);
        lines.push_back(ihex_record(4, 0, up) + ihex_record(0, 0, rest));
      }
    }
  std::shuffle(lines.begin(), lines.end(), random);
  for (const std::string &l : lines)
    s.records += l;
  // Added after the shuffle, because the end record has to stay last.
  s.records += ":00000001FF\r\n";
  return s;
}

std::string listing_of(const Sparse &s) {
  // dumphex's own listing, made here: a region's lines at multiples of 16,
  // every label as wide as the widest, the last end label, four digits at
  // least.
  int digits = 4;
  for (const auto &[start, bytes] : s.regions) {
    char end[32];
    // snprintf returns the number of characters it wrote, here the digits of the region's end
    // address. The region at 08000000 ends at 8000xxx, so the labels of this image are 7 digits
    // wide.
    digits = std::max(digits, std::snprintf(end, sizeof end, "%llX",
                                            static_cast<unsigned long long>(
                                                start + bytes.size())));
  }
  std::string out;
  for (const auto &[start, bytes] : s.regions) {
    std::uint64_t a = start;
    std::size_t at = 0;
    while (at < bytes.size()) {
      // Up to the next multiple of 16 or the end of the region, whichever is nearer. From 7C05 the
      // first line takes 11 bytes, and the next one starts at 7C10.
      std::size_t n = std::min<std::size_t>(16 - a % 16, bytes.size() - at);
      char label[32];
      std::snprintf(label, sizeof label, "/%0*llX: ", digits,
                    static_cast<unsigned long long>(a));
      out += label;
      for (std::size_t i = 0; i < n; ++i)
        out += hex2(static_cast<unsigned char>(bytes[at + i])) + " ";
      out += "\r\n";
      at += n;
      a += n;
    }
    char end[32];
    // The loop leaves the address just past the region's last byte, which is what an end label
    // holds.
    std::snprintf(end, sizeof end, "/%0*llX:\r\n", digits,
                  static_cast<unsigned long long>(a));
    out += end;
  }
  return out;
}

// One expected listing holds for both runs, so --buffered must not change a byte of it. The
// listing is then packed and dumped again; the records in between may be cut differently from the
// first ones, and only the listings have to agree.
TEST(Images, SparseRecordsOutOfOrderListedInOrderAtEitherPace) {
  TempDir dir;
  const Sparse s = sparse_image(7);
  write_file(dir / "in", s.records);
  const std::string expected = listing_of(s);
  for (const char *pace : {"--exact", "--buffered"}) {
    SCOPED_TRACE(pace);
    ASSERT_EQ(
        run_in(dir, dumphex(), {"-q", "--from=ihex", pace, "in", "out"}).status,
        0);
    EXPECT_EQ(read_file(dir / "out"), expected);
  }
  // And back: the listing packs to records that list the same again.
  ASSERT_EQ(
      run_in(dir, packhex(), {"-q", "--to=ihex", "out", "again.hex"}).status,
      0);
  ASSERT_EQ(
      run_in(dir, dumphex(), {"-q", "--from=ihex", "again.hex", "again.lst"})
          .status,
      0);
  EXPECT_EQ(read_file(dir / "again.lst"), expected);
  // The same records at either pace.
  for (const char *to : {"--to=ihex", "--to=srec"}) {
    SCOPED_TRACE(to);
    ASSERT_EQ(run_in(dir, packhex(), {"-q", to, "out", "slow"}).status, 0);
    ASSERT_EQ(
        run_in(dir, packhex(), {"-q", "--buffered", to, "out", "fast"}).status,
        0);
    // Compared with ==, as a failed EXPECT_EQ would print both files in full.
    EXPECT_TRUE(read_file(dir / "slow") == read_file(dir / "fast"));
  }
}

// --- The peers ---

bool have(const std::string &tool) {
  // The shell's own lookup, which uses the same PATH that the commands of the peer tests will use.
  // The name goes into the command as it is, so it must be a plain word.
  return run_executable("/bin/sh", {"-c", "command -v " + tool}).status == 0;
}

// Runs a shell command in the folder; its status.
int sh(const TempDir &dir, const std::string &command) {
  RunResult r =
      run_executable("/bin/sh", {"-c", command}, in_folder(dir.path()));
  // A command that fails is reported with its error text, but the test goes on, since EXPECT does
  // not return from the caller.
  EXPECT_EQ(r.status, 0) << command << "\n" << r.errors;
  return r.status;
}

// The command that starts the program under test, for a shell.
std::string shell_command(const ProgramUnderTest &p) {
  // Each word goes in single quotes, so a path with blanks stays one word; a word must not hold a
  // single quote itself. The blank at the end lets options be appended directly.
  std::string command;
  for (const std::string &word : command_for(p.exe))
    command += "'" + word + "' ";
  return command;
}

TEST(ImagePeers, ObjcopyReadsWhatPackhexWrites) {
  if (!have("objcopy")) GTEST_SKIP() << "objcopy (binutils) is not installed";
  TempDir dir;
  // Dense: a binary at 08000000 with its start address.
  const std::string bytes = random_bytes(70000, 3);
  write_file(dir / "fw.bin", bytes);
  ASSERT_EQ(run_in(dir, dumphex(), {"-q", "fw.bin", "fw.lst"}).status, 0);
  // The dump has no labels, so this head gives its address: a label alone on a line sets where the
  // next byte goes. Joined in front, it moves the whole dump to 08000000.
  write_file(dir / "head.lst", ";@start 08000131\r\n/08000000:\r\n");
  sh(dir, "cat head.lst fw.lst > image.lst");
  for (const char *format : {"ihex", "srec"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(run_in(dir, packhex(),
                     {"-q", std::string("--to=") + format, "image.lst", "out"})
                  .status,
              0);
    // A binary from objcopy begins at the lowest address that has data, so back.bin holds the
    // 70,000 bytes without 128 MiB in front.
    sh(dir, std::string("objcopy -I ") + format + " -O binary out back.bin");
    EXPECT_TRUE(read_file(dir / "back.bin") == bytes);
    // objcopy's own records of the same image carry the same start.
    sh(dir, std::string("objcopy -I ") + format + " -O " + format +
                " out again && objdump -f again > start.txt");
    EXPECT_NE(read_file(dir / "start.txt").find("start address 0x08000131"),
              std::string::npos)
        << read_file(dir / "start.txt");
  }
  // Sparse: objcopy's own records of it list as the listing it came from.
  const Sparse s = sparse_image(11);
  write_file(dir / "sparse.lst", listing_of(s));
  ASSERT_EQ(
      run_in(dir, packhex(), {"-q", "--to=ihex", "sparse.lst", "sparse.hex"})
          .status,
      0);
  sh(dir, "objcopy -I ihex -O srec sparse.hex sparse.srec");
  ASSERT_EQ(run_in(dir, dumphex(),
                   {"-q", "--from=srec", "sparse.srec", "objcopy.lst"})
                .status,
            0);
  // objcopy names the file in its S0 header.
  EXPECT_TRUE(read_file(dir / "objcopy.lst") ==
              ";@header \"sparse.srec\"\r\n" + listing_of(s));
}

TEST(ImagePeers, SrecordReadsWhatPackhexWrites) {
  if (!have("srec_cat") || !have("srec_cmp") || !have("srec_info"))
    GTEST_SKIP() << "srecord (srec_cat, srec_cmp, srec_info) is not installed";
  TempDir dir;
  const Sparse s = sparse_image(5);
  // Both files come from the same regions, but packhex sees only the listing. Comparing its output
  // with these records therefore tests it against data it had no part in.
  write_file(dir / "records.hex", s.records);
  write_file(dir / "image.lst",
             ";@header \"fw 1.2\"\r\n;@start 08000131\r\n" + listing_of(s));
  for (const char *format : {"ihex", "srec"}) {
    SCOPED_TRACE(format);
    const std::string out = std::string("out.") + format;
    ASSERT_EQ(run_in(dir, packhex(),
                     {"-q", std::string("--to=") + format, "image.lst", out})
                  .status,
              0);
    // The same bytes at the same addresses as the records it came from.
    sh(dir, "srec_cmp records.hex -intel " + out + " " +
                (std::string(format) == "ihex" ? "-intel" : "-motorola"));
    // Run directly and not through sh, which returns only a status: here the text srec_info prints
    // is needed.
    RunResult info = run_executable(
        "/bin/sh",
        {"-c", "srec_info " + out +
                   (std::string(format) == "ihex" ? " -intel" : " -motorola")},
        in_folder(dir.path()));
    EXPECT_NE(info.screen.find("Execution Start Address: 08000131"),
              std::string::npos)
        << info.screen;
    // Only S-records carry the header; for Intel HEX packhex leaves it out.
    if (std::string(format) == "srec") {
      EXPECT_NE(info.screen.find("Header: \"fw 1.2\""), std::string::npos)
          << info.screen;
    }
  }
  // S19, S28 and S37 as the addresses ask.
  struct Size {
    const char *listing;
    const char *data, *end;
  };
  // The borders of each width: FFFF is the last address that fits two bytes, 10000 the first that
  // needs three, 1000000 the first that needs four. The line feed in the search text ties a match
  // to the start of a line, and the type of the end record must go with that of the data.
  for (const Size &z : {Size{"/FFFF: 41\r\n", "\nS1", "\nS9"},
                        Size{"/10000: 41\r\n", "\nS2", "\nS8"},
                        Size{"/1000000: 41\r\n", "\nS3", "\nS7"}}) {
    SCOPED_TRACE(z.listing);
    write_file(dir / "one.lst", z.listing);
    ASSERT_EQ(run_in(dir, packhex(),
                     {"-q", "--to=srec", "--lf", "one.lst", "one.srec"})
                  .status,
              0);
    const std::string one = read_file(dir / "one.srec");
    EXPECT_NE(one.find(z.data), std::string::npos) << one;
    EXPECT_NE(one.find(z.end), std::string::npos) << one;
    sh(dir, "srec_info one.srec -motorola >/dev/null");
  }
}

// Files from the peers are listed by dumphex and packed again in both formats. srec_cmp compares
// bytes by address, so record length and order may differ. The comparison is normally with the
// peer's own file and not with records.hex, since the cropped image lacks the region above 16 MiB.
TEST(ImagePeers, WhatThePeersWriteComesBack) {
  if (!have("srec_cat") || !have("srec_cmp") || !have("objcopy"))
    GTEST_SKIP() << "srecord and objcopy are needed, and one is not installed";
  TempDir dir;
  const Sparse s = sparse_image(9);
  write_file(dir / "records.hex", s.records);
  struct Peer {
    const char *command; // writes "peer" from records.hex
    const char *from;    // dumphex --from
    const char *peer_format;
    // What the result is compared with: the peer's file, unless srec_cmp
    // cannot read it (the order reversed)
    const char *reference = nullptr;
  };
  const Peer peers[] = {
      {"srec_cat records.hex -intel -o peer -intel", "ihex", "-intel"},
      {"srec_cat records.hex -intel -o peer -motorola -address-length=4",
       "srec", "-motorola"},
      // S28 holds the addresses below 16 MiB.
      {"srec_cat records.hex -intel -crop 0 0x1000000 -o peer -motorola "
       "-address-length=3",
       "srec", "-motorola"},
      {"objcopy -I ihex -O srec records.hex peer", "srec", "-motorola"},
      {"objcopy -I ihex -O ihex records.hex peer", "ihex", "-intel"},
      // Records in another order: srec_cat's, reversed by line.
      {"srec_cat records.hex -intel -o - -motorola | tac > peer", "srec",
       "-motorola", "records.hex -intel"},
  };
  for (const Peer &p : peers) {
    SCOPED_TRACE(p.command);
    sh(dir, p.command);
    RunResult listed =
        run_in(dir, dumphex(),
               {"-q", "--buffered", std::string("--from=") + p.from, "peer",
                "peer.lst"});
    ASSERT_EQ(listed.status, 0) << listed.errors;
    for (const char *to : {"ihex", "srec"}) {
      ASSERT_EQ(run_in(dir, packhex(),
                       {"-q", std::string("--to=") + to, "peer.lst", "back"})
                    .status,
                0);
      sh(dir, "srec_cmp " +
                  (p.reference ? std::string(p.reference)
                               : std::string("peer ") + p.peer_format) +
                  " back " +
                  (std::string(to) == "ihex" ? "-intel" : "-motorola"));
    }
  }
  // Dense, from 0, with srec_cat's S19: to a binary with --fill=FF.
  const std::string bytes = random_bytes(5000, 4);
  write_file(dir / "dense.bin", bytes);
  sh(dir, "srec_cat dense.bin -binary -o dense.srec -motorola "
          "-address-length=2");
  // The status of a pipeline is that of its last command, so dumphex is run alone first to see
  // that it succeeds with "-" as its output.
  ASSERT_EQ(
      run_in(dir, dumphex(), {"-q", "--from=srec", "dense.srec", "-"}).status,
      0);
  // Without --to packhex writes a binary. The image is one region from 0, so --fill=FF finds no
  // gap and must add nothing to the 5000 bytes.
  sh(dir, shell_command(dumphex()) + "-q --from=srec dense.srec - | " +
              shell_command(packhex()) + "-q --fill=FF - dense.out");
  EXPECT_TRUE(read_file(dir / "dense.out") == bytes);
}

} // namespace

namespace {

// Memory that runs out at each allocation in turn: error 14 at the place
// that needed it, never another end, until no allocation is left to fail.
std::vector<int> places_out_of_memory(const ProgramUnderTest &p,
                                      const std::string &input,
                                      const std::vector<std::string> &options,
                                      const std::vector<int> &known) {
  // Returns the places in the order they are first reached as more allocations are allowed. The
  // known places are the only ones it can recognize, and 0 must not be among them, since it stands
  // for no match.
  TempDir dir;
  write_file(dir / "in", input);
  std::vector<std::string> args = options;
  args.insert(args.end(), {"in", "out"});
  std::vector<int> places;
  for (int allowed = 3;; ++allowed) {
    EXPECT_LT(allowed, 200);
    // EXPECT_LT only reports, so the break is what ends the loop for a program that never gets
    // through.
    if (allowed >= 200) break;
    // This name hides the parameter, whose words are already copied into args. The hook sets the
    // variables for the run: the preloaded library and the number of allocations to allow.
    RunOptions options = with_hook([allowed] {
      setenv("LD_PRELOAD", NO_MEMORY_PATH, 1);
      setenv("HEXPAIR_ALLOCATIONS_AFTER_MAIN", std::to_string(allowed).c_str(),
             1);
    });
    options.cwd = dir.path();
    RunResult r = run_executable(p.exe, args, options);
    if (r.status == 0) break;
    SCOPED_TRACE(allowed);
    EXPECT_EQ(r.status, 14) << r.errors;
    int place = 0;
    // The place is read from the end of the screen text, by comparing it with the report of error
    // 14 for each known place. An unknown place therefore fails the check below and ends the loop.
    for (int at : known)
      if (r.screen.ends_with(error_report_text(14, at))) place = at;
    EXPECT_NE(place, 0) << r.screen;
    if (place == 0) break;
    // Only repeats next to each other are dropped: 10, 10, 252, 258, 258 gives 10, 252, 258. A
    // place that came back after another one would be listed twice and fail the comparison.
    if (places.empty() || places.back() != place) places.push_back(place);
  }
  return places;
}

TEST(Images, AnImageThatDoesNotFitEndsIn14) {
#ifdef HEXPAIR_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime must be loaded before any other";
#endif
  if (programs_emulated())
    GTEST_SKIP() << "LD_PRELOAD would reach the emulator, not the program";
  // Two regions, the second out of order: the text and the image held
  // (154).
  EXPECT_EQ(places_out_of_memory(
                dumphex(), ":0100100042AD\r\n:0100000041BE\r\n:00000001FF\r\n",
                {"--from=ihex"}, {154}),
            (std::vector<int>{154}));
  // S-records are held until the end: the names (10), the regions (252),
  // the records made (258).
  EXPECT_EQ(places_out_of_memory(packhex(),
                                 "/0000: 41\r\n/0001:\r\n/0100: 42\r\n",
                                 {"--to=srec"}, {10, 252, 258}),
            (std::vector<int>{10, 252, 258}));
  // The same listing as Intel HEX must not fail at 252. That place is left out of the known ones
  // too, so running out of memory there would be reported as unknown.
  EXPECT_EQ(places_out_of_memory(packhex(),
                                 "/0000: 41\r\n/0001:\r\n/0100: 42\r\n",
                                 {"--to=ihex"}, {10, 258}),
            (std::vector<int>{10, 258}));
}

} // namespace
