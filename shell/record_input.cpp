// Reading records in order.
#include "record_input.h"

#include "retry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void open_for_record_reading(RecordInput &f, const std::string &name,
                             FailurePosition where) {
  open_named(f.file, name, O_RDONLY, STDIN_FILENO, where);
  // Refused before the output is created.
  if (S_ISDIR(stat_of(f.file, where).st_mode)) {
    close_quietly(f.file);
    fail(EISDIR, f.file, where);
  }
}

std::size_t read_record(RecordInput &f, FailurePosition where) {
  std::size_t got = 0;
  while (!f.ended && got < kRecordLength) {
    ssize_t n = retry_interrupted([&] {
      return read(f.file.fd, f.record.data() + got, kRecordLength - got);
    });
    if (n < 0) fail(errno, f.file, where);
    if (n == 0) f.ended = true;
    got += static_cast<std::size_t>(n);
  }
  std::memset(f.record.data() + got, 0, kRecordLength - got);
  return got;
}
