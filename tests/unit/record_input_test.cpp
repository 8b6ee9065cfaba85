// Record reading: every byte of the input in records of 16, the last one
// filled with zeros, from files and from a pipe that hands out a few bytes
// at a time.
#include "code_of.h"
#include "record_input.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

std::string record_text(const RecordInput &f) {
  return std::string(f.record.begin(), f.record.end());
}

// Every record of the input, read to its end.
std::vector<std::string> all_records(RecordInput &f) {
  std::vector<std::string> records;
  while (read_record(f, kHere))
    records.push_back(record_text(f));
  EXPECT_FALSE(read_record(f, kHere)); // the end stays the end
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

TEST(ReadRecord, AFolderIsRefused) {
  TempDir dir;
  const std::string name = dir.path();
  RecordInput f;
  EXPECT_EQ(code_of([&] { open_for_record_reading(f, name, kHere); }), 75);
  EXPECT_EQ(f.file.fd, -1);
}

} // namespace
