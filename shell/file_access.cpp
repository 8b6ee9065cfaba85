// File access over POSIX calls. Writes are write-through: one write(2)
// request per write text or line end, with no buffering in user space.
#include "file_access.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The programs' own reasons for refusing a file.
constexpr const char *kNotRegular = "the input is not a regular file";
constexpr const char *kSameFile = "the output names the input file";

[[noreturn]] void fail(int err, const OpenFile &f, FailurePosition where) {
  raise_error(error_code_for(err), where, &f.name, std::strerror(err));
}

// The folder part of a name: "." for a bare name, "/" for "/x".
std::string folder_of(const std::string &name) {
  auto slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

bool folder_exists(const std::string &name) {
  struct stat st {};
  return stat(folder_of(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A refused open: a missing name whose folder is missing too is "path not
// found", the one code that needs a second look at the file system.
[[noreturn]] void fail_open(int err, const OpenFile &f, FailurePosition where) {
  if (err == ENOENT && !folder_exists(f.name))
    raise_error(ErrorCode::path_not_found, where, &f.name, std::strerror(err));
  fail(err, f, where);
}

// Opens the name with the given flags; O_NONBLOCK among them keeps the open
// itself from waiting on a FIFO or a device, and is dropped again for the
// reads and writes that follow.
void open_named(OpenFile &f, const std::string &name, int flags,
                FailurePosition where) {
  f.name = name;
  if (name.empty())
    raise_error(ErrorCode::empty_file_name, where, &f.name,
                std::strerror(ENOENT));
  int fd;
  do {
    fd = open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail_open(errno, f, where);
  f.fd = fd;
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
    int err = errno;
    close_quietly(f);
    fail(err, f, where);
  }
}

struct stat stat_of(const OpenFile &f, FailurePosition where) {
  struct stat st {};
  if (fstat(f.fd, &st) != 0) fail(errno, f, where);
  return st;
}

// Reads more into the rest of the chunk, as a FIFO may hand out a few bytes
// at a time; false when no more came. The end is left for peek_byte to
// meet, after the bytes that the chunk still holds.
bool top_up_chunk(OpenFile &f, FailurePosition where) {
  ssize_t n;
  do {
    n = read(f.fd, f.chunk.data() + f.chunk_length,
             kReadChunkSize - f.chunk_length);
  } while (n < 0 && errno == EINTR);
  if (n < 0) fail(errno, f, where);
  f.chunk_length += static_cast<std::size_t>(n);
  return n > 0;
}

// The next chunk in place of the one handed out.
void refill_chunk(OpenFile &f, FailurePosition where) {
  f.chunk_length = 0;
  f.chunk_position = 0;
  if (!top_up_chunk(f, where)) f.data_ended = true;
}

// The next byte of the data without taking it, or -1 when none is left.
int peek_byte(OpenFile &f, FailurePosition where) {
  if (f.data_ended) return -1;
  if (f.chunk_position == f.chunk_length) {
    refill_chunk(f, where);
    if (f.data_ended) return -1;
  }
  unsigned char b = f.chunk[f.chunk_position];
  if (b == kEndMark) {
    f.data_ended = true;
    return -1;
  }
  return b;
}

bool ends_line(unsigned char b) {
  // Text bytes are above 1Ah and pass with one comparison.
  return b <= kEndMark && (b == '\r' || b == '\n' || b == kEndMark);
}

// The index of the first CR, LF or end mark in bytes [from, length), or
// the length when there is none, one byte at a time.
std::size_t find_line_end_by_bytes(const unsigned char *bytes, std::size_t from,
                                   std::size_t length) {
  while (from < length && !ends_line(bytes[from]))
    ++from;
  return from;
}

// find_line_end: the same, a block of bytes at a time, since a listing line
// is mostly text and this runs for every byte of it.
#ifdef __SSE2__
// Every x86-64 has SSE2: sixteen bytes a test, and the exact index.

// Bit i set when byte i of the sixteen at `at` is a CR, an LF or the mark.
unsigned line_end_bits(const unsigned char *at) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  __m128i ends = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                   _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
      _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(kEndMark))));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}

std::size_t find_line_end(const unsigned char *bytes, std::size_t from,
                          std::size_t length) {
  for (; from + 16 <= length; from += 16)
    if (unsigned bits = line_end_bits(bytes + from))
      return from + static_cast<std::size_t>(std::countr_zero(bits));
  if (from == length || length < 16)
    return find_line_end_by_bytes(bytes, from, length);
  // Fewer than sixteen bytes are left: the last sixteen of the data are
  // tested instead, without the bits of those before `from`.
  std::size_t last = length - 16;
  unsigned bits = line_end_bits(bytes + last) >> (from - last);
  return bits == 0 ? length
                   : from + static_cast<std::size_t>(std::countr_zero(bits));
}
#else
// True when one of eight bytes is below 1Bh: only then can they hold a CR,
// an LF or the end mark. A word of text bytes never gives true.
bool may_hold_line_end(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  return ((word - ones * (kEndMark + 1)) & ~word & highs) != 0;
}

// Elsewhere eight bytes a test, up to the word that may hold a line end.
std::size_t find_line_end(const unsigned char *bytes, std::size_t from,
                          std::size_t length) {
  for (; from + 8 <= length; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + from, 8);
    if (may_hold_line_end(word)) break;
  }
  return find_line_end_by_bytes(bytes, from, length);
}
#endif

// Takes the line end found at `end` when it and the byte after it lie in
// the chunk, so that the end-of-input test that follows reads no new chunk
// over the line; false, with nothing taken, when they do not.
bool take_end_in_chunk(OpenFile &f, std::size_t end) {
  if (end == f.chunk_length) return false;
  unsigned char b = f.chunk[end];
  if (b == kEndMark) {
    f.data_ended = true;
    return true;
  }
  std::size_t after = end + 1;
  if (b == '\r')
    while (after < f.chunk_length && f.chunk[after] == '\n')
      ++after;
  if (after == f.chunk_length) return false;
  f.chunk_position = after;
  return true;
}

// Appends the bytes up to the next CR, LF or end mark in the current chunk.
void take_plain_bytes(OpenFile &f, std::string &line) {
  const unsigned char *bytes = f.chunk.data();
  std::size_t start = f.chunk_position;
  std::size_t end = find_line_end(bytes, start, f.chunk_length);
  line.append(reinterpret_cast<const char *>(bytes) + start, end - start);
  f.chunk_position = end;
}

void write_all(OpenFile &f, std::string_view bytes, FailurePosition where) {
  while (!bytes.empty()) {
    ssize_t n = write(f.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno, f, where);
    if (n == 0) fail(ENOSPC, f, where);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

} // namespace

OpenFile::~OpenFile() {
  close_quietly(*this);
}

ErrorCode error_code_for(int err) {
  switch (err) {
  case ENOENT:
    return ErrorCode::file_not_found;
  case ENOTDIR:
    return ErrorCode::path_not_found;
  case EACCES:
  case EPERM:
  case EISDIR:
  case ETXTBSY:
    return ErrorCode::access_refused;
  case EMFILE:
  case ENFILE:
    return ErrorCode::too_many_open_files;
  case EROFS:
    return ErrorCode::write_protected;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return ErrorCode::disk_full;
  case EIO:
    return ErrorCode::device_fault;
  case ENXIO:
  case ENODEV:
  case ENOMEDIUM:
    return ErrorCode::drive_not_ready;
  default:
    return ErrorCode::other_refusal;
  }
}

void open_for_record_reading(OpenFile &f, const std::string &name,
                             FailurePosition where) {
  open_named(f, name, O_RDONLY | O_NONBLOCK, where);
  // A pipe or device has no length to count records by.
  if (!S_ISREG(stat_of(f, where).st_mode)) {
    close_quietly(f);
    raise_error(ErrorCode::access_refused, where, &f.name, kNotRegular);
  }
  f.mode = OpenMode::record_reading;
}

void open_for_line_reading(OpenFile &f, const std::string &name,
                           FailurePosition where) {
  // A FIFO waits here for its writer, so a listing can be fed through one.
  open_named(f, name, O_RDONLY, where);
  f.mode = OpenMode::line_reading;
  refill_chunk(f, where);
}

void skip_byte_order_mark(OpenFile &f, FailurePosition where) {
  static constexpr std::array<unsigned char, 3> kMark = {0xEF, 0xBB, 0xBF};
  assert(f.mode == OpenMode::line_reading && f.chunk_position == 0);
  auto chunk_begins_mark = [&f] {
    std::size_t n = std::min(f.chunk_length, kMark.size());
    return std::equal(f.chunk.begin(), f.chunk.begin() + static_cast<long>(n),
                      kMark.begin());
  };
  while (f.chunk_length < kMark.size() && !f.data_ended && chunk_begins_mark())
    if (!top_up_chunk(f, where)) break;
  if (f.chunk_length >= kMark.size() && chunk_begins_mark())
    f.chunk_position = kMark.size();
}

void open_for_writing(OpenFile &f, const std::string &name,
                      const OpenFile &input, FailurePosition where) {
  // A FIFO with no reader is refused (ENXIO) rather than waited on. The file
  // is cut only once it is known not to be the input: the check is made on
  // what was opened, so no rename in between can make the program cut its
  // own input, and it covers FIFOs as well.
  open_named(f, name, O_WRONLY | O_CREAT | O_NONBLOCK, where);
  struct stat out = stat_of(f, where);
  if (input.fd >= 0 && !S_ISCHR(out.st_mode)) {
    struct stat in = stat_of(input, where);
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      close_quietly(f);
      raise_error(ErrorCode::access_refused, where, &f.name, kSameFile);
    }
  }
  // An empty file is left as it is, as O_TRUNC leaves a file it has just
  // created: on ext4 a cut, even of nothing, makes the close flush the whole
  // output to disk.
  if (S_ISREG(out.st_mode) && out.st_size > 0 && ftruncate(f.fd, 0) != 0)
    fail(errno, f, where);
  f.mode = OpenMode::writing;
}

// Wrong ways of use (a closed file, the wrong way of opening, a record
// number below 1, a read past the last line) are bugs of the caller, which
// no input can bring about: they are asserted, not reported.

void read_record(OpenFile &f, std::uint64_t r, FailurePosition where) {
  assert(f.mode == OpenMode::record_reading && r >= 1);
  off_t offset = static_cast<off_t>(r - 1) * static_cast<off_t>(kRecordLength);
  ssize_t n;
  do {
    n = pread(f.fd, f.record.data(), kRecordLength, offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) fail(errno, f, where);
  auto got = static_cast<std::size_t>(n);
  std::memset(f.record.data() + got, 0, kRecordLength - got);
}

std::uint64_t file_length(OpenFile &f, FailurePosition where) {
  assert(f.mode == OpenMode::record_reading);
  return static_cast<std::uint64_t>(stat_of(f, where).st_size);
}

std::string_view read_line(OpenFile &f, std::string &buffer,
                           FailurePosition where) {
  assert(f.mode == OpenMode::line_reading);
  // Most lines lie whole in the chunk, and are handed out where they are.
  const char *chunk = reinterpret_cast<const char *>(f.chunk.data());
  std::size_t start = f.chunk_position;
  std::size_t end = find_line_end(f.chunk.data(), start, f.chunk_length);
  if (take_end_in_chunk(f, end)) return {chunk + start, end - start};
  try {
    // The others are gathered, a chunk at a time, up to the byte that ends
    // the line.
    buffer.assign(chunk + start, end - start);
    f.chunk_position = end;
    int b;
    while ((b = peek_byte(f, where)) >= 0 && b != '\r' && b != '\n')
      take_plain_bytes(f, buffer);
    if (b < 0) {
      assert(!buffer.empty());
      return buffer;
    }
    ++f.chunk_position;
    if (b == '\r') {
      while (peek_byte(f, where) == '\n')
        ++f.chunk_position;
    }
  } catch (const std::bad_alloc &) {
    raise_error(ErrorCode::no_memory, where, &f.name, kOutOfMemory);
  }
  return buffer;
}

bool end_of_input(OpenFile &f, FailurePosition where) {
  assert(f.mode == OpenMode::line_reading);
  return peek_byte(f, where) < 0;
}

void write_text(OpenFile &f, std::string_view text, FailurePosition where) {
  assert(f.mode == OpenMode::writing);
  write_all(f, text, where);
}

void write_line_end(OpenFile &f, FailurePosition where) {
  assert(f.mode == OpenMode::writing);
  write_all(f, "\r\n", where);
}

void close_file(OpenFile &f, FailurePosition where) {
  if (f.fd < 0) return;
  int fd = f.fd;
  f.fd = -1;
  f.mode = OpenMode::closed;
  // close(2) may report a write the file system could not complete.
  if (close(fd) != 0 && errno != EINTR) fail(errno, f, where);
}

void close_quietly(OpenFile &f) {
  if (f.fd >= 0) close(f.fd);
  f.fd = -1;
  f.mode = OpenMode::closed;
}
