// Record reading: every byte of the input in records of 16, the last one
// filled with zeros, from files and from a pipe that hands out a few bytes
// at a time; and a part of the input, skipped to and cut, that leaves the
// rest to the next reader.
#include "code_of.h"
#include "record_input.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// The next record, read whole, with zeros past the end of the input or of
// the part, as dumphex reads a record at a time: empty at the end.
std::string read_record(RecordInput &f) {
  unsigned char record[kRecordLength] = {};
  std::size_t got = read_bytes(f, record, kRecordLength, true, kHere);
  return got == 0 ? "" : std::string(record, record + kRecordLength);
}

// Every record of the input, read to its end.
std::vector<std::string> all_records(RecordInput &f) {
  std::vector<std::string> records;
  for (std::string record; !(record = read_record(f)).empty();)
    records.push_back(record);
  EXPECT_EQ(read_record(f), ""); // the end stays the end
  return records;
}

std::vector<std::string> expected_records(const std::string &bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    std::string record = bytes.substr(at, 16);
    records.push_back(record + std::string(16 - record.size(), '\0'));
  }
  return records;
}

TEST(ReadRecord, EveryByteThenZeros) {
  for (std::size_t length : {0u, 1u, 8u, 15u, 16u, 17u, 20u, 24u, 40u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = dir / "in";
    std::string bytes = random_bytes(length, static_cast<unsigned>(length));
    write_file(name, bytes);
    RecordInput f;
    open_for_record_reading(f, name, kHere);
    EXPECT_TRUE(all_records(f) == expected_records(bytes));
  }
}

// A pipe hands out what its writer wrote so far: each record is topped up
// until it is whole or the writer is gone.
TEST(ReadRecord, APipeFedAFewBytesAtATime) {
  const std::string bytes = random_bytes(100, 3);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
      std::string piece = bytes.substr(at, 7);
      EXPECT_EQ(write(fds[1], piece.data(), piece.size()),
                static_cast<ssize_t>(piece.size()));
      usleep(1000);
    }
    close(fds[1]);
  });
  const std::string name = "/dev/fd/" + std::to_string(fds[0]);
  RecordInput f;
  open_for_record_reading(f, name, kHere);
  close(fds[0]);
  std::vector<std::string> records = all_records(f);
  writer.join();
  EXPECT_TRUE(records == expected_records(bytes));
}

constexpr SkipPositions kSkipHere{kHere, kHere, kHere, kHere};

// The records of the part, and what the next reader of the input gets.
struct Part {
  std::vector<std::string> records;
  std::string rest;
};

Part read_part(const std::string &name, std::uint64_t skip,
               std::uint64_t length) {
  RecordInput f;
  open_for_record_reading(f, name, kHere);
  skip_input(f, skip, kSkipHere);
  f.left = length;
  Part part{all_records(f), ""};
  char buffer[4096];
  for (ssize_t n; (n = read(f.file.fd, buffer, sizeof buffer)) > 0;)
    part.rest.append(buffer, static_cast<std::size_t>(n));
  return part;
}

// The part of `bytes` that a skip and a length give.
std::string part_of(const std::string &bytes, std::uint64_t skip,
                    std::uint64_t length) {
  std::size_t at = std::min<std::uint64_t>(skip, bytes.size());
  return bytes.substr(at, std::min<std::uint64_t>(length, bytes.size() - at));
}

// Skips and lengths: none, a few bytes, records whole and cut, to the end,
// past it, past what a pipe holds, past every place a file can have.
const std::vector<std::pair<std::uint64_t, std::uint64_t>> kParts = {
    {0, UINT64_MAX}, {3, UINT64_MAX}, {3, 20},         {0, 16},
    {0, 0},          {99, 5},         {100, 5},        {70000, 5},
    {65535, 70000},  {1 << 20, 1},    {UINT64_MAX, 1}, {UINT64_MAX / 2 + 1, 1},
};

TEST(ReadPart, OfAFileThePartAndTheRestAfterIt) {
  const std::string bytes = random_bytes(100, 11);
  TempDir dir;
  write_file(dir / "in", bytes);
  for (const auto &[skip, length] : kParts) {
    SCOPED_TRACE(std::to_string(skip) + " " + std::to_string(length));
    Part part = read_part(dir / "in", skip, length);
    const std::string expected = part_of(bytes, skip, length);
    EXPECT_TRUE(part.records == expected_records(expected));
    std::size_t rest = bytes.size() -
                       std::min<std::uint64_t>(skip, bytes.size()) -
                       expected.size();
    EXPECT_EQ(part.rest, bytes.substr(bytes.size() - rest));
  }
}

// A pipe is read through to the skip point and no further, in pieces, and
// the part is cut as from a file.
TEST(ReadPart, OfAPipeThePartAndTheRestAfterIt) {
  const std::string bytes = random_bytes(100000, 12); // more than a pipe holds
  for (const auto &[skip, length] : kParts) {
    if (skip == UINT64_MAX / 2 + 1) continue; // as long to read as UINT64_MAX
    SCOPED_TRACE(std::to_string(skip) + " " + std::to_string(length));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
      EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()),
                static_cast<ssize_t>(bytes.size()));
      close(fds[1]);
    });
    Part part = read_part("/dev/fd/" + std::to_string(fds[0]), skip, length);
    close(fds[0]);
    writer.join();
    const std::string expected = part_of(bytes, skip, length);
    EXPECT_TRUE(part.records == expected_records(expected));
    std::size_t rest = bytes.size() -
                       std::min<std::uint64_t>(skip, bytes.size()) -
                       expected.size();
    EXPECT_TRUE(part.rest == bytes.substr(bytes.size() - rest));
  }
}

// A skip counts from where the input stands: standard input may have been
// read before.
TEST(ReadPart, AFileIsSkippedFromWhereItStands) {
  const std::string bytes = random_bytes(64, 13);
  TempDir dir;
  write_file(dir / "in", bytes);
  RecordInput f;
  open_for_record_reading(f, dir / "in", kHere);
  ASSERT_EQ(lseek(f.file.fd, 10, SEEK_SET), 10);
  skip_input(f, 6, kSkipHere);
  EXPECT_EQ(read_record(f), bytes.substr(16, 16));
}

TEST(ReadRecord, AFolderIsRefused) {
  TempDir dir;
  const std::string name = dir.path();
  RecordInput f;
  EXPECT_EQ(code_of([&] { open_for_record_reading(f, name, kHere); }), 75);
  EXPECT_EQ(f.file.fd, -1);
}

} // namespace
