// Every file call of a dumphex run and of a packhex run, failed in turn with
// every errno of the table: each such run ends in the one error report with
// that code, the same failure position whatever the errno, and in the
// output the bytes written before the call; over an existing output, which
// the run replaces, the output as it was and no new file left beside it.
// A short table pins the positions by heart.
#include "fault_trace.h"
#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    {ENOENT, 53}, {ENOMEM, 14}, {EINVAL, 51}, {EBADF, 51},
};

const std::string kPrevious = "previous contents\n";

// A call of the clean run, by its kind and its number among the calls of
// that kind, and the failure position its failure must show.
struct PinnedCall {
  std::string kind;
  long nth;
  int position;
};

struct Scenario {
  std::string exe;
  std::vector<std::string> options; // before the two names
  std::string name;                 // as standard error names the program
  std::string input;                // bytes of the input file
  bool marks_blocks; // packhex prints "T" after each block it writes
  std::vector<PinnedCall> pinned; // into a new output
  long reads; // of the clean run: each record or chunk once, one at the end
  // Into an existing output, which the run replaces; and into one with two
  // links, written in place (that walk is made where these are given).
  std::vector<PinnedCall> pinned_replaced = {};
  std::vector<PinnedCall> pinned_linked = {};
  // packhex --to: the last write, the records that end the image, comes
  // after the last block's mark and has none.
  bool last_write_unmarked = false;
  // dumphex --diff: the old file's bytes, named by the first option.
  std::optional<std::string> old{};
};

// The writes of a run.
long clean_writes(const std::vector<FileCall> &calls) {
  long n = 0;
  for (const FileCall &c : calls)
    n += c.kind == "write" ? 1 : 0;
  return n;
}

// What stands at the output's name before each run of a walk.
enum class Before {
  nothing,  // the run makes the output
  contents, // an output with contents, which the run replaces
  linked,   // the same with a second link, written in place as before
};

// The failure position in a screen that ends in "\nError C  at pgm-ctr: P ",
// or -1 when it does not end so.
int reported_position(const std::string &screen, int code) {
  const std::string lead = error_report_text(code, 0);
  const std::string before = lead.substr(0, lead.size() - 2); // "...: "
  std::size_t at = screen.rfind(before);
  if (at == std::string::npos) return -1;
  std::string rest = screen.substr(at + before.size());
  std::size_t digits = rest.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || rest.substr(digits) != " ")
    return -1;
  return std::stoi(rest.substr(0, digits));
}

// The new file beside the output, made by an open with its own name.
bool makes_the_new_file(const FileCall &call, const std::string &folder) {
  return call.kind == "open" &&
         call.path.find("/.output.hexpair-") != std::string::npos &&
         call.path.starts_with(folder);
}

// A fault that does not fail the run over an existing output: the folder
// refuses the new file, or its owner cannot be given to it, and the output
// is written in place instead.
bool leaves_it_in_place(const FileCall &call, int err,
                        const std::string &folder) {
  if (makes_the_new_file(call, folder))
    return err == EACCES || err == EPERM || err == EROFS;
  return call.kind == "fchown" && err == EPERM;
}

// Walks the fault over every call of the clean run and every errno.
void walk_every_call(const Scenario &s, Before before,
                     const std::vector<PinnedCall> &pins) {
  SCOPED_TRACE(before == Before::nothing  ? "a new output"
               : before == Before::linked ? "an output with two links"
                                          : "an existing output");
  TempDir dir;
  const std::string in = dir / "input", out = dir / "output",
                    log = dir / "calls", link = dir / "link";
  write_file(in, s.input);
  // What the output is before a run, and the names the folder then holds.
  auto prepare = [&] {
    unlink(out.c_str());
    unlink(link.c_str());
    if (before == Before::nothing) return;
    write_file(out, kPrevious);
    if (before == Before::linked) {
      ASSERT_EQ(::link(out.c_str(), link.c_str()), 0);
    }
  };
  prepare();
  std::vector<std::string> args = s.options;
  args.insert(args.end(), {in, out});
  const std::string old = dir / "old";
  if (s.old) {
    write_file(old, *s.old);
    args.insert(args.begin(), "--diff=" + old);
  }
  TracedRun clean = run_traced(s.exe, args, log, {});
  ASSERT_EQ(clean.result.status, 0) << clean.result.screen;
  const std::set<std::string> names = names_in(dir.path());
  const std::string clean_output = read_file(out);
  const std::string head = clean.result.screen.substr(
      0, clean.result.screen.find("Трансляция\n") + sizeof "Трансляция\n" - 1);

  std::map<std::pair<std::string, long>, int> pinned;
  for (const PinnedCall &p : pins)
    pinned[{p.kind, p.nth}] = p.position;
  std::set<std::pair<std::string, long>> pins_met;
  std::map<std::string, long> seen; // calls of each kind so far
  std::size_t written = 0, marks = 0;
  bool output_made = false; // a new output exists once its open is made
  bool output_cut = false;  // the output is cut once known not to be the input
  for (std::size_t i = 0; i < clean.calls.size(); ++i) {
    const FileCall &call = clean.calls[i];
    long nth = ++seen[call.kind];
    if (call.kind == "stat" && seen["open"] == 0) {
      // A look by name before the start, whether the output is standard
      // output or standard error: a failed look finds nothing, and the run
      // goes on as the clean one.
      prepare();
      TracedRun run = run_traced(s.exe, args, log, {call.kind, nth, EIO});
      EXPECT_TRUE(run.calls[i].failed);
      EXPECT_EQ(run.result.status, 0);
      EXPECT_EQ(run.result.screen, clean.result.screen);
      EXPECT_EQ(read_file(out), clean_output);
      continue;
    }
    int position = -1; // the same for every errno
    for (const ErrnoCase &e : kErrnos) {
      SCOPED_TRACE("call " + std::to_string(i + 1) + ": " + call.kind + " #" +
                   std::to_string(nth) + ", errno " + std::to_string(e.err));
      prepare();
      TracedRun run = run_traced(s.exe, args, log, {call.kind, nth, e.err});
      ASSERT_GT(run.calls.size(), i);
      EXPECT_TRUE(run.calls[i].failed);
      // No new file is left beside the output.
      std::set<std::string> names_after = names_in(dir.path());
      if (before == Before::nothing && !file_exists(out))
        names_after.insert("output");
      EXPECT_EQ(names_after, names);
      if (leaves_it_in_place(call, e.err, dir.path())) {
        EXPECT_EQ(run.result.status, 0);
        EXPECT_EQ(run.result.screen, clean.result.screen);
        EXPECT_TRUE(read_file(out) == clean_output);
        if (testing::Test::HasFailure()) return;
        continue;
      }
      EXPECT_EQ(run.result.status, e.code);
      int here = reported_position(run.result.screen, e.code);
      if (position < 0) position = here;
      EXPECT_EQ(here, position);
      // One report right after the screen of the calls before, nothing else.
      EXPECT_EQ(run.result.screen, head + std::string(marks, 'T') +
                                       error_report_text(e.code, here));
      // One line on standard error: any file, and the errno's reason.
      const std::string reason = std::string(": ") + std::strerror(e.err);
      EXPECT_TRUE(
          run.result.errors == s.name + ": " + in + reason + "\n" ||
          run.result.errors == s.name + ": " + out + reason + "\n" ||
          (s.old && run.result.errors == s.name + ": " + old + reason + "\n"))
          << run.result.errors;
      std::size_t written_here = 0; // what the preload saw written
      for (const FileCall &c : run.calls)
        if (c.kind == "write" && !c.failed)
          written_here += static_cast<std::size_t>(c.result);
      EXPECT_EQ(written_here, written);
      if (before == Before::nothing) {
        EXPECT_EQ(file_exists(out), output_made);
        if (output_made) {
          EXPECT_TRUE(read_file(out) == clean_output.substr(0, written));
        }
      } else {
        EXPECT_EQ(read_file(out),
                  output_cut ? clean_output.substr(0, written) : kPrevious);
      }
      if (testing::Test::HasFailure()) return; // one broken call tells enough
    }
    if (auto pin = pinned.find({call.kind, nth}); pin != pinned.end()) {
      EXPECT_EQ(position, pin->second) << call.kind << " #" << nth;
      pins_met.insert(pin->first);
    }
    if (call.kind == "open" && call.path == out) output_made = true;
    if (call.kind == "ftruncate") output_cut = true;
    if (call.kind == "write") {
      written += static_cast<std::size_t>(call.result);
      if (s.marks_blocks &&
          !(s.last_write_unmarked && nth == clean_writes(clean.calls)))
        ++marks;
    }
  }
  for (const PinnedCall &p : pins)
    EXPECT_TRUE(pins_met.count({p.kind, p.nth}))
        << p.kind << " #" << p.nth << " did not happen";
  // No read after the one that met the end: on a terminal it would wait for
  // another Ctrl+D.
  EXPECT_EQ(seen["read"], s.reads);
  // Replaced, the output is written to disk and takes the new file's place.
  EXPECT_EQ(seen["rename"], before == Before::contents ? 1 : 0);
}

// The walk into a new output and over an existing one, and over one with
// two links where its pins are given.
void walk_every_call(const Scenario &s) {
  walk_every_call(s, Before::nothing, s.pinned);
  walk_every_call(s, Before::contents, s.pinned_replaced);
  if (!s.pinned_linked.empty())
    walk_every_call(s, Before::linked, s.pinned_linked);
}

TEST(FaultInjection, EveryCallOfDumphex) {
  // 83 bytes: six records, so six reads of 16 bytes (the last one short),
  // one more that meets the end, and twelve writes.
  walk_every_call({HEXPAIR_DUMPHEX,
                   {},
                   "dumphex",
                   random_bytes(5 * 16 + 3, 4),
                   false,
                   // The one look at each file as opened: the input (a
                   // folder? a file that a standard stream writes?), the
                   // output (the input? a stream's?). A regular output
                   // keeps O_NONBLOCK, which it ignores.
                   {{"open", 1, 110},
                    {"fstat", 1, 110},
                    {"open", 2, 140},
                    {"fstat", 2, 140},
                    {"read", 6, 150},
                    {"read", 7, 150},   // the end
                    {"write", 1, 160},  // a dump line
                    {"write", 12, 170}, // a line end
                    {"close", 1, 180},
                    {"close", 2, 190}},
                   7,
                   // Replaced: the new file beside it takes the lines.
                   {{"open", 2, 140},
                    {"listxattr", 1, 141}, // an ACL or another attribute?
                    {"stat", 3, 141},      // the output's name: a link?
                    {"stat", 4, 141},      // its folder: sticky?
                    {"open", 3, 142},      // the new file
                    {"fchown", 1, 143},
                    {"fchmod", 1, 143},
                    {"close", 1, 144}, // the output as first opened
                    {"write", 1, 160},
                    {"write", 12, 170},
                    {"close", 2, 180},
                    {"fsync", 1, 192},
                    {"close", 3, 190},
                    {"rename", 1, 194}},
                   // Two links: cut and written in place.
                   {{"open", 2, 140},
                    {"ftruncate", 1, 140},
                    {"write", 1, 160},
                    {"close", 2, 190}}});
}

// A part of the input, with addresses and the text column: the input is
// positioned (two lseeks, where it stands and the new place), not read
// through, and the reads stop at the part's end: 50 bytes, four reads, no
// read that meets the end; four lines and the end label, ten writes.
TEST(FaultInjection, EveryCallOfDumphexWithASkip) {
  walk_every_call({HEXPAIR_DUMPHEX,
                   {"--skip=0x13", "--length=50", "--addresses", "--ascii"},
                   "dumphex",
                   random_bytes(5 * 16 + 3, 6),
                   false,
                   {{"open", 1, 110},
                    {"lseek", 1, 120}, // where the input stands
                    {"lseek", 2, 122}, // the new place
                    {"open", 2, 140},
                    {"read", 1, 150},
                    {"read", 4, 150},  // the last two bytes of the part
                    {"write", 9, 160}, // the end label
                    {"write", 10, 170},
                    {"close", 1, 180},
                    {"close", 2, 190}},
                   4,
                   {{"listxattr", 1, 141},
                    {"open", 3, 142},
                    {"write", 10, 170},
                    {"fsync", 1, 192},
                    {"close", 3, 190},
                    {"rename", 1, 194}}});
}

// --diff: the old file opened after the input and closed after it, read
// in step with it: a record of each a read while both have bytes, the old
// file's last short one and the read that meets its end; 83 bytes against
// 70 are seven reads of the input and six of the old file. Three changed
// lines, each written as its comment line (none past the old file's end,
// where the note of its end comes instead) and its own, and the end label.
TEST(FaultInjection, EveryCallOfDumphexWithADiff) {
  std::string input = random_bytes(5 * 16 + 3, 9);
  std::string old = input.substr(0, 70);
  old[20] ^= 1;
  walk_every_call({HEXPAIR_DUMPHEX,
                   {"--ascii"},
                   "dumphex",
                   input,
                   false,
                   {{"open", 1, 110},
                    {"open", 2, 132},
                    {"open", 3, 140},
                    {"read", 1, 150},
                    {"read", 2, 155},
                    {"read", 13, 150}, // the input's end
                    {"write", 1, 160},
                    {"write", 2, 170},
                    {"close", 1, 180},
                    {"close", 2, 185},
                    {"close", 3, 190}},
                   13,
                   {},
                   {},
                   false,
                   old});
}

// --skip=-N: where the input stands, its end, the new place; an input whose
// end lseek gives as 0 is read once to tell an empty file from one whose
// length the kernel does not know. A refused lseek (ESPIPE, or EINVAL for
// the end) means no end to count from: status 2 and the line saying so;
// any other failure is reported at its position.
TEST(FaultInjection, TheSkipFromTheEnd) {
  struct Case {
    Fault fault;
    bool empty; // the input
    int status, position;
  };
  const std::vector<Case> cases = {
      {{}, false, 0, 0},
      {{"lseek", 1, EIO}, false, 72, 120},
      {{"lseek", 1, ESPIPE}, false, 2, 0},
      {{"lseek", 2, EIO}, false, 72, 124},
      {{"lseek", 2, EINVAL}, false, 2, 0},
      {{"lseek", 2, ESPIPE}, false, 2, 0},
      {{"lseek", 3, EIO}, false, 72, 122},
      {{}, true, 0, 0},
      {{"read", 1, EIO}, true, 72, 126},
  };
  const std::string bytes = random_bytes(100, 10);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fault.kind + " #" + std::to_string(c.fault.nth) + " " +
                 std::to_string(c.fault.err) + (c.empty ? ", empty" : ""));
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    write_file(in, c.empty ? "" : bytes);
    TracedRun run = run_traced(HEXPAIR_DUMPHEX, {"--skip=-40", in, out},
                               dir / "calls", c.fault);
    EXPECT_EQ(run.result.status, c.status) << run.result.errors;
    if (c.status == 0) {
      EXPECT_EQ(read_file(out),
                c.empty ? "" : reference_dump(bytes.substr(60)));
      // Where it stands, its end, and the place; or the one read at an end
      // at 0.
      std::vector<std::string> kinds;
      for (const FileCall &call : run.calls)
        if (call.kind == "lseek" || call.kind == "read")
          kinds.push_back(call.kind + " " + std::to_string(call.result));
      const std::vector<std::string> expected =
          c.empty ? std::vector<std::string>{"lseek 0", "lseek 0", "read 0"}
                  : std::vector<std::string>{"lseek 0", "lseek 100", "lseek 60",
                                             "read 16", "read 16",   "read 8",
                                             "read 0"};
      EXPECT_EQ(kinds, expected);
    } else if (c.status == 2) {
      EXPECT_EQ(run.result.errors,
                "dumphex: --skip=-40 needs an input that can seek\n");
      EXPECT_FALSE(file_exists(out));
    } else {
      EXPECT_TRUE(
          run.result.screen.ends_with(error_report_text(c.status, c.position)))
          << run.result.screen;
      EXPECT_EQ(run.result.errors, "dumphex: " + in + ": Input/output error\n");
      EXPECT_FALSE(file_exists(out));
    }
  }
}

// A stream is read through to the skip point: a FIFO, whose lseek fails
// with ESPIPE. Its own calls fail at their own positions.
TEST(FaultInjection, TheSkipOfAStream) {
  struct Case {
    Fault fault;
    int status, position;
  };
  const std::vector<Case> cases = {
      {{}, 0, 0},
      {{"lseek", 1, EIO}, 72, 120},
      {{"read", 1, EIO}, 72, 130}, // a read of the skipped bytes
      {{"read", 2, EIO}, 72, 150}, // the first record's
  };
  const std::string bytes = random_bytes(100, 7);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fault.kind + " #" + std::to_string(c.fault.nth));
    TempDir dir;
    const std::string in = dir / "fifo", out = dir / "out";
    ASSERT_EQ(mkfifo(in.c_str(), 0600), 0);
    // The writer waits until a reader opens the FIFO, and its bytes fit in
    // the pipe. A run that fails may close it before they are written: the
    // write then fails with EPIPE, the signal held back.
    std::thread writer([&] {
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      int fd = open(in.c_str(), O_WRONLY);
      if (write(fd, bytes.data(), bytes.size()) < 0) {
        EXPECT_EQ(errno, EPIPE);
      }
      close(fd);
    });
    TracedRun run = run_traced(HEXPAIR_DUMPHEX, {"--skip=90", in, out},
                               dir / "calls", c.fault);
    // A reader of our own, for a writer still waiting to open: a run that
    // failed may have closed the FIFO before it came.
    int late_reader = open(in.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    close(late_reader);
    EXPECT_EQ(run.result.status, c.status) << run.result.errors;
    if (c.status == 0) {
      EXPECT_EQ(read_file(out), reference_dump(bytes.substr(90)));
      // Where it stands, then one read of the 90 bytes, one of the record
      // and one that meets the end.
      std::vector<std::string> kinds;
      for (const FileCall &call : run.calls)
        if (call.kind == "lseek" || call.kind == "read")
          kinds.push_back(call.kind + " " + std::to_string(call.result));
      EXPECT_EQ(kinds, (std::vector<std::string>{"lseek -1", "read 90",
                                                 "read 10", "read 0"}));
    } else {
      EXPECT_TRUE(
          run.result.screen.ends_with(error_report_text(c.status, c.position)))
          << run.result.screen;
      EXPECT_EQ(run.result.errors, "dumphex: " + in + ": Input/output error\n");
    }
  }
}

// A block device refuses a place past its end with EINVAL, as a file
// system refuses one past the largest file it holds: the input is then
// left at its end and the part is empty. Before the end EINVAL is a fault.
TEST(FaultInjection, ARefusedPlacePastTheEndGivesAnEmptyPart) {
  TempDir dir;
  const std::string in = dir / "in", out = dir / "out";
  write_file(in, random_bytes(100, 8));
  const Fault refused{"lseek", 2, EINVAL};
  TracedRun past =
      run_traced(HEXPAIR_DUMPHEX, {"-q", "--addresses", "--skip=200", in, out},
                 dir / "calls", refused);
  EXPECT_EQ(past.result.status, 0) << past.result.errors;
  EXPECT_EQ(read_file(out), "/00C8:\r\n");
  std::vector<long> places;
  for (const FileCall &call : past.calls)
    if (call.kind == "lseek") places.push_back(call.result);
  EXPECT_EQ(places, (std::vector<long>{0, -1, 100})); // then to the end
  for (const FileCall &call : past.calls)
    EXPECT_NE(call.kind, "read");
  TracedRun before = run_traced(HEXPAIR_DUMPHEX, {"--skip=50", in, out},
                                dir / "calls", refused);
  EXPECT_EQ(before.result.status, 51);
  EXPECT_TRUE(before.result.screen.ends_with(error_report_text(51, 122)));
  // A place past the largest offset is past any end: the input goes to its
  // end at once, a call with a position of its own.
  TracedRun beyond =
      run_traced(HEXPAIR_DUMPHEX, {"--skip=0x8000000000000000", in, out},
                 dir / "calls", {"lseek", 2, EIO});
  EXPECT_EQ(beyond.result.status, 72);
  EXPECT_TRUE(beyond.result.screen.ends_with(error_report_text(72, 124)));
}

TEST(FaultInjection, EveryCallOfPackhex) {
  // A comment line of exactly one chunk ending in a lone LF, so that the
  // end-of-input test after it makes the second read; then 100 dump lines,
  // a few with Linux line ends, for four blocks, and a last line without a
  // line end: 5,119 bytes, 40 chunks.
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\n",
                                         "\r\n", "\r\n", "\r\n"};
  std::string listing(128, '-');
  listing.front() = ';';
  listing.back() = '\n';
  listing += reference_dump(random_bytes(100 * 16, 5), ends) + "41 42";
  walk_every_call({HEXPAIR_PACKHEX,
                   {},
                   "packhex",
                   listing,
                   true,
                   {{"open", 1, 210},
                    {"fstat", 1, 210}, // the listing as opened
                    {"read", 1, 210},  // the first chunk, at the open
                    {"open", 2, 220},
                    {"fstat", 2, 220}, // the output as opened
                    {"read", 2, 230},  // the end-of-input test after line 1
                    {"read", 3, 240},
                    {"write", 4, 250},
                    {"close", 1, 260},
                    {"close", 2, 270}},
                   41,
                   {{"open", 2, 220},
                    {"listxattr", 1, 221},
                    {"stat", 3, 221},
                    {"stat", 4, 221},
                    {"open", 3, 222},
                    {"fchown", 1, 223},
                    {"fchmod", 1, 223},
                    {"close", 1, 224},
                    {"read", 3, 240},
                    {"write", 4, 250},
                    {"close", 2, 260},
                    {"fsync", 1, 272},
                    {"close", 3, 270},
                    {"rename", 1, 274}},
                   {{"open", 2, 220},
                    {"ftruncate", 1, 220},
                    {"write", 4, 250},
                    {"close", 2, 270}}});
}

// A listing shorter than a byte-order mark: the first read takes it all,
// the second meets the end, and no more are made.
TEST(FaultInjection, EveryCallOfPackhexOnAListingOfOneByte) {
  walk_every_call({HEXPAIR_PACKHEX,
                   {},
                   "packhex",
                   "7",
                   true,
                   {{"read", 2, 240}},
                   2,
                   {{"read", 2, 240}, {"rename", 1, 274}}});
}

// With --buffered: 65,619 bytes, one piece and five records and three
// bytes, are three reads (the last meets the end) and three writes: the
// lines of the piece, of the five records, and the last line with the end
// label.
TEST(FaultInjection, EveryCallOfDumphexBuffered) {
  walk_every_call({HEXPAIR_DUMPHEX,
                   {"--buffered", "--addresses"},
                   "dumphex",
                   random_bytes(65536 + 5 * 16 + 3, 7),
                   false,
                   {{"open", 1, 110},
                    {"open", 2, 140},
                    {"read", 1, 150},
                    {"read", 3, 150}, // the end
                    {"write", 1, 160},
                    {"write", 3, 160}, // the last line and the end label
                    {"close", 1, 180},
                    {"close", 2, 190}},
                   3,
                   {{"open", 3, 142},
                    {"write", 3, 160},
                    {"fsync", 1, 192},
                    {"rename", 1, 194}}});
}

// --from=ihex: the records read whole (one read takes them, the next meets
// the end) and held before the output is opened; then a line in two
// writes, the start address's comment line first.
TEST(FaultInjection, EveryCallOfDumphexFromAnImage) {
  walk_every_call(
      {HEXPAIR_DUMPHEX,
       {"--from=ihex"},
       "dumphex",
       ":0400000508000131BD\r\n:100000000102030405060708090A0B0C0D0E"
       "0F1068\r\n:0300300002337A1E\r\n:00000001FF\r\n",
       false,
       {{"open", 1, 110},
        {"read", 1, 152},
        {"read", 2, 152}, // the end
        {"open", 2, 140},
        {"write", 1, 160}, // ";@start 08000131"
        {"write", 2, 170},
        {"close", 1, 180},
        {"close", 2, 190}},
       2,
       {{"open", 3, 142}, {"fsync", 1, 192}, {"rename", 1, 194}}});
}

// --to=ihex: the records of each block in one write, the block's mark
// after it, and the end-of-file record at the end.
TEST(FaultInjection, EveryCallOfPackhexToIntelHex) {
  walk_every_call({HEXPAIR_PACKHEX,
                   {"--to=ihex"},
                   "packhex",
                   reference_dump(random_bytes(1400, 12)),
                   true,
                   {{"open", 1, 210},
                    {"open", 2, 220},
                    {"write", 1, 250},
                    {"write", 3, 250}, // the last records
                    {"close", 1, 260},
                    {"close", 2, 270}},
                   36,
                   {{"open", 3, 222}, {"fsync", 1, 272}, {"rename", 1, 274}},
                   {},
                   true});
}

// With --buffered: a listing of 250,000 bytes in 64 KiB chunks, four
// reads and one that meets the end; a block at the first line end with 64
// KiB pending and one at the end, each with its mark.
TEST(FaultInjection, EveryCallOfPackhexBuffered) {
  walk_every_call({HEXPAIR_PACKHEX,
                   {"--buffered"},
                   "packhex",
                   reference_dump(random_bytes(5000 * 16, 8)),
                   true,
                   {{"open", 1, 210},
                    {"read", 1, 210}, // the first chunk, at the open
                    {"open", 2, 220},
                    {"read", 2, 240},
                    {"read", 5, 230}, // the end test after the last line
                    {"write", 1, 250},
                    {"write", 2, 250},
                    {"close", 1, 260},
                    {"close", 2, 270}},
                   5,
                   {{"open", 3, 222},
                    {"write", 2, 250},
                    {"fsync", 1, 272},
                    {"rename", 1, 274}}});
}

} // namespace

namespace {

bool cuts_the_output(const TracedRun &run) {
  for (const FileCall &c : run.calls)
    if (c.kind == "ftruncate") return true;
  return false;
}

bool renames_a_new_file(const TracedRun &run) {
  for (const FileCall &c : run.calls)
    if (c.kind == "rename") return true;
  return false;
}

// An output that is new or empty is not cut, as O_TRUNC would not cut it: on
// ext4 a cut, even of nothing, makes the close flush the whole output to
// disk. One with contents is replaced by a new file, or, with a second
// link, cut once it is known not to be the input.
TEST(OutputCut, OnlyAFileWithContentsIsCutOrReplaced) {
  TempDir dir;
  const std::string in = dir / "input", log = dir / "calls";
  write_file(in, "41 42\r\n");
  for (bool linked : {false, true}) {
    for (const char *contents : {"", "x", "previous contents\n"}) {
      SCOPED_TRACE(testing::PrintToString(std::string(contents)) +
                   (linked ? ", two links" : ""));
      const std::string out = dir / "output";
      write_file(out, contents);
      if (linked) {
        ASSERT_EQ(link(out.c_str(), (dir / "link").c_str()), 0);
      }
      TracedRun run = run_traced(HEXPAIR_PACKHEX, {in, out}, log, {});
      ASSERT_EQ(run.result.status, 0) << run.result.errors;
      EXPECT_EQ(cuts_the_output(run), linked && *contents != '\0');
      EXPECT_EQ(renames_a_new_file(run), !linked && *contents != '\0');
      EXPECT_EQ(read_file(out), "AB");
      if (linked) {
        EXPECT_EQ(read_file(dir / "link"), "AB");
      }
      unlink((dir / "link").c_str());
    }
  }
  // An empty listing over a file of one byte leaves it empty.
  write_file(in, "");
  write_file(dir / "output", "x");
  ASSERT_EQ(
      run_traced(HEXPAIR_PACKHEX, {in, dir / "output"}, log, {}).result.status,
      0);
  EXPECT_EQ(read_file(dir / "output"), "");
  write_file(in, "41 42\r\n");
  const std::string fresh = dir / "fresh";
  TracedRun run = run_traced(HEXPAIR_DUMPHEX, {in, fresh}, log, {});
  ASSERT_EQ(run.result.status, 0) << run.result.errors;
  EXPECT_FALSE(cuts_the_output(run));
  EXPECT_FALSE(renames_a_new_file(run));
  EXPECT_EQ(read_file(fresh),
            "34 31 20 34 32 0D 0A 00 00 00 00 00 00 00 00 00 \r\n");
}

} // namespace

namespace {

// Standard streams closed where /dev/null cannot be opened (a container or
// a chroot without it): the run cannot begin, and says why on standard
// error where that is open; 51 either way, and no file is made.
TEST(FaultInjection, ClosedStreamsWithoutDevNull) {
  const std::vector<std::vector<int>> closed = {{0},    {1},    {0, 1},   {2},
                                                {0, 2}, {1, 2}, {0, 1, 2}};
  for (const auto &[exe, name] : {std::pair{HEXPAIR_DUMPHEX, "dumphex"},
                                  std::pair{HEXPAIR_PACKHEX, "packhex"}}) {
    for (int err : {ENOENT, EACCES}) {
      for (const std::vector<int> &fds : closed) {
        SCOPED_TRACE(std::string(name) + " " + std::strerror(err) + " " +
                     testing::PrintToString(fds));
        TempDir dir;
        write_file(dir / "in", "41 42\r\n");
        RunOptions options = in_folder(dir.path());
        options.in_child = [fds, err] {
          setenv("LD_PRELOAD", HEXPAIR_FAULT_PRELOAD, 1);
          setenv("HEXPAIR_FAULT_KIND", "open", 1); // the first: /dev/null
          setenv("HEXPAIR_FAULT_NTH", "1", 1);
          setenv("HEXPAIR_FAULT_ERRNO", std::to_string(err).c_str(), 1);
          for (int fd : fds)
            close(fd);
        };
        RunResult r = run_executable(exe, {"in", "out"}, options);
        EXPECT_EQ(r.status, 51);
        EXPECT_EQ(r.screen, "");
        bool errors_open = fds.back() != 2;
        EXPECT_EQ(r.errors, errors_open ? std::string(name) +
                                              ": cannot open /dev/null: " +
                                              std::strerror(err) + "\n"
                                        : "");
        EXPECT_FALSE(file_exists(dir / "out"));
      }
    }
  }
}

} // namespace

namespace {

// After the invalid-input message the status stays 1: a close that fails
// then adds its line on standard error, and the screen shows no report.
TEST(FaultInjection, ACloseThatFailsAfterAnInvalidToken) {
  TempDir dir;
  const std::string in = dir / "input", out = dir / "output",
                    log = dir / "calls";
  write_file(in, "41 42\r\nZZ\r\n");
  const std::vector<std::string> args = {in, out};
  TracedRun clean = run_traced(HEXPAIR_PACKHEX, args, log, {});
  ASSERT_EQ(clean.result.status, 1);
  // The closes of both files come last.
  std::vector<long> closes;
  long nth = 0;
  for (const FileCall &c : clean.calls)
    if (c.kind == "close") closes.push_back(++nth);
  ASSERT_GE(closes.size(), 2u);
  const std::string message =
      in + ":2:1: error: invalid token \"ZZ\": not a hex digit\n";
  for (long which : {closes[closes.size() - 2], closes.back()}) {
    SCOPED_TRACE(which);
    TracedRun run =
        run_traced(HEXPAIR_PACKHEX, args, log, {"close", which, EIO});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.screen, clean.result.screen);
    EXPECT_EQ(run.result.errors,
              message + "packhex: " + (which == closes.back() ? out : in) +
                  ": Input/output error\n");
  }
}

// The replacement's calls that the walks over a plain file do not make.
struct ReplacementCase {
  const char *name;
  std::string listing;
  Fault fault;
  int status;     // 0, or the error code
  int position;   // of its report
  bool replaced;  // the output holds the new bytes, or what it held
  bool left_over; // a new file stays beside the output
};

TEST(FaultInjection, TheCallsOfAReplacementOffTheWalk) {
  const std::string good = "41 42\r\n", bad = "41 4Z\r\n";
  const std::vector<ReplacementCase> cases = {
      // The name taken by another file: the next name is tried.
      {"a name taken", good, {"open", 3, EEXIST}, 0, 0, true, false},
      // The output's name a symbolic link whose target cannot be read.
      {"a link not read", good, {"readlink", 1, EIO}, 72, 221, false, false},
      // Invalid input: the new file is removed, or stays where it cannot
      // be, and a line on standard error says why; the status stays 1.
      {"invalid input", bad, {}, 1, 0, false, false},
      {"a new file not removed", bad, {"unlink", 1, EIO}, 1, 0, false, true},
  };
  for (const ReplacementCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    write_file(in, c.listing);
    write_file(dir / "file", kPrevious);
    ASSERT_EQ(symlink("file", out.c_str()), 0);
    TracedRun run =
        run_traced(HEXPAIR_PACKHEX, {"-q", in, out}, dir / "calls", c.fault);
    EXPECT_EQ(run.result.status, c.status) << run.result.errors;
    if (c.fault.err != 0 && c.fault.err != EEXIST) {
      EXPECT_TRUE(run.result.errors.ends_with(
          "packhex: " + out + ": " + std::strerror(c.fault.err) + "\n"))
          << run.result.errors;
    }
    EXPECT_EQ(read_file(dir / "file"), c.replaced ? "AB" : kPrevious);
    std::set<std::string> names = names_in(dir.path());
    EXPECT_EQ(names.size(), c.left_over ? 5u : 4u);
    for (const std::string &name : names)
      EXPECT_TRUE(name == "in" || name == "out" || name == "file" ||
                  name == "calls" || name.starts_with(".file.hexpair-"))
          << name;
    if (c.position != 0) {
      RunResult screen =
          run_traced(HEXPAIR_PACKHEX, {in, out}, dir / "calls", c.fault).result;
      EXPECT_TRUE(
          screen.screen.ends_with(error_report_text(c.status, c.position)))
          << screen.screen;
    }
  }
}

// A SIGKILL, which no program can take, leaves the new file behind under
// its name, ".NAME.hexpair-" and six letters or digits, and the output as
// it was. The run stops itself once the new file is made (the preload
// sends SIGSTOP after its fchmod), and is killed there.
TEST(FaultInjection, AKillLeavesTheNewFileUnderItsName) {
  TempDir dir;
  const std::string in = dir / "in", out = dir / "out.bin";
  write_file(in, reference_dump(random_bytes(1000, 9)));
  write_file(out, kPrevious);
  RunOptions options;
  options.in_child = [] {
    setenv("LD_PRELOAD", HEXPAIR_FAULT_PRELOAD, 1);
    setenv("HEXPAIR_FAULT_KIND", "fchmod", 1);
    setenv("HEXPAIR_FAULT_NTH", "1", 1);
    setenv("HEXPAIR_FAULT_SIGNAL", std::to_string(SIGSTOP).c_str(), 1);
  };
  Child child = start_executable(HEXPAIR_PACKHEX, {"-q", in, out}, options);
  int st = 0;
  ASSERT_EQ(waitpid(child.pid, &st, WUNTRACED), child.pid);
  ASSERT_TRUE(WIFSTOPPED(st));
  kill(child.pid, SIGKILL);
  EXPECT_EQ(wait_for(child.pid), kKilledBy + SIGKILL);
  close(child.stdout_fd);
  close(child.stderr_fd);
  EXPECT_EQ(read_file(out), kPrevious);
  std::set<std::string> names = names_in(dir.path());
  ASSERT_EQ(names.size(), 3u);
  names.erase("in");
  names.erase("out.bin");
  const std::string left = *names.begin();
  EXPECT_TRUE(left.starts_with(".out.bin.hexpair-")) << left;
  const std::string tail = left.substr(sizeof ".out.bin.hexpair-" - 1);
  EXPECT_EQ(tail.size(), 6u) << left;
  EXPECT_EQ(tail.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "abcdefghijklmnopqrstuvwxyz0123456789"),
            std::string::npos)
      << left;
}

} // namespace

namespace {

// --patch: a signal while the regions are written is taken after the last,
// and the run dies by it with every region in the file.
TEST(FaultInjection, ASignalDuringAPatchIsTakenAfterTheLastRegion) {
  TempDir dir;
  const std::string in = dir / "in", target = dir / "target";
  write_file(in,
             "/0001: 41\r\n/0002:\r\n/0050: 42 43\r\n/0052:\r\n/0060: 44\r\n");
  std::string expected(100, '.');
  expected[1] = 'A';
  expected[0x50] = 'B';
  expected[0x51] = 'C';
  expected[0x60] = 'D';
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    write_file(target, std::string(100, '.'));
    TracedRun run = run_traced(HEXPAIR_PACKHEX, {"--patch", in, target},
                               dir / "calls", {"write", 1, 0, signal});
    EXPECT_EQ(run.result.status, kKilledBy + signal);
    EXPECT_EQ(read_file(target), expected);
    // No mark: the signal is taken at the first, after the writes.
    EXPECT_FALSE(run.result.screen.ends_with("T"));
  }
}

} // namespace

namespace {

// --patch: every call of the run after the listing is read (the target's
// open and looks, the seek and write of each region, its close) failed in
// turn: the run ends in the report with its code at its own place, and the
// target holds what it held and the regions written before the failure.
TEST(FaultInjection, EveryCallOfAPatch) {
  TempDir dir;
  const std::string in = dir / "in", target = dir / "target",
                    log = dir / "calls";
  write_file(in, "/0001: 41\r\n/0002:\r\n/0008: 42 43\r\n");
  const std::string before = "0123456789";
  const std::vector<std::string> args = {in, target};
  write_file(target, before);
  TracedRun clean =
      run_traced(HEXPAIR_PACKHEX, {"--patch", in, target}, log, {});
  ASSERT_EQ(clean.result.status, 0) << clean.result.errors;
  ASSERT_EQ(read_file(target), "0A234567BC");
  // The target's part of the run: from its open on.
  std::size_t first = 0;
  while (first < clean.calls.size() && !(clean.calls[first].kind == "open" &&
                                         clean.calls[first].path == target))
    ++first;
  ASSERT_LT(first, clean.calls.size());
  std::map<std::string, long> seen;
  for (std::size_t i = 0; i < first; ++i)
    ++seen[clean.calls[i].kind];
  std::string expected = before; // as the writes before the failed call left it
  const std::map<std::string, int> positions = {{"open", 226},  {"stat", 226},
                                                {"fstat", 226}, {"lseek", 254},
                                                {"write", 256}, {"close", 0}};
  int regions_written = 0;
  for (std::size_t i = first; i < clean.calls.size(); ++i) {
    const FileCall &call = clean.calls[i];
    long nth = ++seen[call.kind];
    if (!positions.count(call.kind) || call.kind == "stat") continue;
    if (call.kind == "write" && call.fd != clean.calls[first].result) continue;
    SCOPED_TRACE(call.kind + " #" + std::to_string(nth));
    write_file(target, before);
    TracedRun run = run_traced(HEXPAIR_PACKHEX, {"--patch", in, target}, log,
                               {call.kind, nth, EIO});
    // The listing is closed before the regions are written, the target
    // after them.
    const bool target_closed =
        call.kind == "close" && call.fd == clean.calls[first].result;
    const int position = call.kind != "close" ? positions.at(call.kind)
                         : target_closed      ? 270
                                              : 260;
    EXPECT_EQ(run.result.status, 72);
    EXPECT_TRUE(run.result.screen.ends_with(error_report_text(72, position)))
        << run.result.screen;
    EXPECT_EQ(read_file(target), target_closed ? "0A234567BC" : expected);
    if (call.kind == "write") {
      // The region this write put in place stays for the next call.
      expected = regions_written++ == 0 ? "0A23456789" : "0A234567BC";
    }
  }
  EXPECT_EQ(regions_written, 2);
}

} // namespace
