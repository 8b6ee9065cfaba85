// Every file call of a dumphex run and of a packhex run, failed in turn with
// every errno of the table: each such run ends in the one error report with
// that code and the call's failure position, and keeps the bytes written.
#include "fault_trace.h"
#include "test_support.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

struct ErrnoCase {
  int err;
  int code;
};

// One errno or more for every code of the file-access table. ENOENT finds
// the folder of both names in place, so it means a missing file.
const std::vector<ErrnoCase> kErrnos = {
    {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},  {EIO, 72},       {EMFILE, 67},
    {ENFILE, 67}, {EACCES, 75}, {EPERM, 75},  {EISDIR, 75},    {ETXTBSY, 75},
    {EROFS, 70},  {ENXIO, 71},  {ENODEV, 71}, {ENOMEDIUM, 71}, {ENOTDIR, 76},
    {ENOENT, 53}, {EINVAL, 51}, {EBADF, 51},
};

const std::string kPrevious = "previous contents\n";

// The failure position of call i of a clean run.
using PositionOf =
    std::function<int(const std::vector<FileCall> &, std::size_t)>;

struct Scenario {
  std::string exe;
  std::string input;       // bytes of the input file
  bool marks_blocks;       // packhex prints "T" after each block it writes
  std::set<int> positions; // every failure position the walk must reach
  std::function<PositionOf(const std::string &in, const std::string &out)>
      positions_for;
};

int descriptor_opened(const std::vector<FileCall> &calls,
                      const std::string &path) {
  for (const FileCall &c : calls)
    if (c.kind == "open" && c.path == path && !c.failed)
      return static_cast<int>(c.result);
  return -2;
}

// Calls of the same kind on the same descriptor up to call i, counting i.
int ordinal_on_fd(const std::vector<FileCall> &calls, std::size_t i) {
  int n = 0;
  for (std::size_t k = 0; k <= i; ++k)
    if (calls[k].kind == calls[i].kind && calls[k].fd == calls[i].fd) ++n;
  return n;
}

PositionOf dumphex_positions(const std::string &in, const std::string &out) {
  return [in, out](const std::vector<FileCall> &calls, std::size_t i) {
    const FileCall &c = calls[i];
    int in_fd = descriptor_opened(calls, in);
    int out_fd = descriptor_opened(calls, out);
    if (c.kind == "open") return c.path == in ? 110 : 140;
    if (c.kind == "stat") return 140; // the same-file check of the output
    if (c.fd == in_fd) {
      if (c.kind == "fcntl") return 110;
      if (c.kind == "fstat")
        return std::map<int, int>{
            {1, 110}, {2, 120}, {3, 140}}[ordinal_on_fd(calls, i)];
      if (c.kind == "pread") return 150;
      if (c.kind == "close") return 180;
    } else if (c.fd == out_fd) {
      if (c.kind == "fcntl") return 140;
      if (c.kind == "write") return c.result == 48 ? 160 : 170;
      if (c.kind == "close") return 190;
    }
    return 0;
  };
}

// A read of the listing is made by the read-line call (240) unless the byte
// before it ends a line with a lone LF: the end-of-input test after that
// line is then the first to want the next byte (230).
int listing_read_position(const std::string &listing, std::size_t offset) {
  if (offset == 0 || listing[offset - 1] != '\n') return 240;
  std::size_t j = offset - 1;
  while (j > 0 && listing[j] == '\n')
    --j;
  return listing[j] == '\r' ? 240 : 230;
}

PositionOf packhex_positions(const std::string &listing, const std::string &in,
                             const std::string &out) {
  return [listing, in, out](const std::vector<FileCall> &calls, std::size_t i) {
    const FileCall &c = calls[i];
    int in_fd = descriptor_opened(calls, in);
    int out_fd = descriptor_opened(calls, out);
    if (c.kind == "open") return c.path == in ? 210 : 220;
    if (c.kind == "stat") return 220;
    if (c.fd == in_fd) {
      if (c.kind == "fcntl") return 210;
      if (c.kind == "fstat") return 220; // the same-file check
      if (c.kind == "close") return 260;
      if (c.kind == "read") {
        if (ordinal_on_fd(calls, i) == 1) return 210;
        std::size_t offset = 0;
        for (std::size_t k = 0; k < i; ++k)
          if (calls[k].kind == "read" && calls[k].fd == in_fd)
            offset += static_cast<std::size_t>(calls[k].result);
        return listing_read_position(listing, offset);
      }
    } else if (c.fd == out_fd) {
      if (c.kind == "fcntl") return 220;
      if (c.kind == "write") return 250;
      if (c.kind == "close") return 270;
    }
    return 0;
  };
}

// Walks the fault over every call of the clean run and every errno.
void walk_every_call(const Scenario &s) {
  TempDir dir;
  const std::string in = dir / "input", out = dir / "output",
                    log = dir / "calls";
  write_file(in, s.input);
  write_file(out, kPrevious);
  TracedRun clean = run_traced(s.exe, {in, out}, log, {});
  ASSERT_EQ(clean.result.status, 0) << clean.result.screen;
  const std::string clean_output = read_file(out);
  const std::string head = clean.result.screen.substr(
      0, clean.result.screen.find("Трансляция\n") + sizeof "Трансляция\n" - 1);
  PositionOf position_of = s.positions_for(in, out);

  std::set<int> reached;
  std::map<std::string, long> seen; // calls of each kind so far
  std::size_t written = 0, marks = 0;
  bool output_opened = false;
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    const FileCall &call = clean.calls[i];
    long nth = ++seen[call.kind];
    int position = position_of(clean.calls, i);
    ASSERT_NE(position, 0) << "a call the walk does not know: " << call.kind
                           << " on " << call.fd;
    reached.insert(position);
    for (const ErrnoCase &e : kErrnos) {
      SCOPED_TRACE("call " + std::to_string(i + 1) + ": " + call.kind + " #" +
                   std::to_string(nth) + ", errno " + std::to_string(e.err));
      write_file(out, kPrevious);
      TracedRun run =
          run_traced(s.exe, {in, out}, log, {call.kind, nth, e.err});
      ASSERT_GT(run.calls.size(), i);
      EXPECT_TRUE(run.calls[i].failed);
      if (call.kind == "stat" && e.err == ENOENT) {
        // the check of the output finds no file: it is created as usual
        EXPECT_EQ(run.result.status, 0);
        EXPECT_EQ(run.result.screen, clean.result.screen);
        EXPECT_EQ(read_file(out), clean_output);
        continue;
      }
      EXPECT_EQ(run.result.status, e.code);
      EXPECT_EQ(run.result.screen, head + std::string(marks, 'T') +
                                       error_report_text(e.code, position));
      std::size_t written_here = 0; // what the preload saw written
      for (const FileCall &c : run.calls)
        if (c.kind == "write" && !c.failed)
          written_here += static_cast<std::size_t>(c.result);
      EXPECT_EQ(written_here, written);
      EXPECT_EQ(read_file(out),
                output_opened ? clean_output.substr(0, written) : kPrevious);
      if (testing::Test::HasFailure()) return; // one broken call tells enough
    }
    if (call.kind == "open" && call.path == out) output_opened = true;
    if (call.kind == "write") {
      written += static_cast<std::size_t>(call.result);
      if (s.marks_blocks) ++marks;
    }
  }
  EXPECT_EQ(reached, s.positions);
}

std::string listing_of_several_blocks() {
  std::string listing = ";" + std::string(126, '-') + "\n"; // 128 bytes
  std::string bytes = random_bytes(100 * 16, 5);
  static constexpr char digits[] = "0123456789ABCDEF";
  for (std::size_t line = 0; line < 100; ++line) {
    for (std::size_t k = 0; k < 16; ++k) {
      auto b = static_cast<unsigned char>(bytes[line * 16 + k]);
      listing += digits[b >> 4];
      listing += digits[b & 0xF];
      listing += ' ';
    }
    listing += line % 7 == 3 ? "\n" : "\r\n"; // a few Linux line ends
  }
  return listing;
}

TEST(FaultInjection, EveryCallOfDumphex) {
  Scenario s{HEXPAIR_DUMPHEX,
             random_bytes(5 * 16 + 3, 4),
             false,
             {110, 120, 140, 150, 160, 170, 180, 190},
             dumphex_positions};
  walk_every_call(s);
}

TEST(FaultInjection, EveryCallOfPackhex) {
  std::string listing = listing_of_several_blocks();
  Scenario s{HEXPAIR_PACKHEX,
             listing,
             true,
             {210, 220, 230, 240, 250, 260, 270},
             [listing](const std::string &in, const std::string &out) {
               return packhex_positions(listing, in, out);
             }};
  walk_every_call(s);
}

} // namespace
