// A signal right after each write of the output file, which the preload
// sends as the write returns: dumphex finishes the line it was writing (the
// characters and the line end are two writes), packhex has written a whole
// block; then the run ends by the signal, with nothing more printed and
// nothing on standard error. A new output holds what was written; an
// existing one, which the run replaces, keeps what it held, up to the
// rename that ends the run.
#include "fault_trace.h"
#include "test_support.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <unistd.h>

namespace {

struct Program {
  std::string exe;
  std::string input;
  std::string output; // of the whole run
  long writes;        // of the output, in the whole run
  // The output and the screen after the announcement once write k is out.
  std::size_t (*kept)(long k);
  std::string (*marks)(long k);
};

TEST(SignalAfterEachWrite, LeavesWholeLinesAndWholeBlocks) {
  const std::string bytes = random_bytes(100 * 16, 6);
  const std::vector<Program> programs = {
      // Five records: ten writes, two a line of 50 bytes.
      {HEXPAIR_DUMPHEX, bytes.substr(0, 5 * 16),
       reference_dump(bytes.substr(0, 5 * 16)), 10,
       [](long k) { return static_cast<std::size_t>((k + 1) / 2 * 50); },
       [](long) { return std::string(); }},
      // 100 dump lines: three blocks of 512 bytes and the last of 64; the
      // mark of the block just written is not shown.
      {HEXPAIR_PACKHEX, reference_dump(bytes), bytes, 4,
       [](long k) {
         return std::min<std::size_t>(static_cast<std::size_t>(k) * 512, 1600);
       },
       [](long k) {
         return std::string(static_cast<std::size_t>(k - 1), 'T');
       }},
  };
  TempDir dir;
  const std::string in = dir / "input", out = dir / "output",
                    log = dir / "calls";
  const std::string previous = "previous contents\n";
  for (const Program &p : programs) {
    write_file(in, p.input);
    for (bool existing : {false, true})
      for (int sig : {SIGINT, SIGTERM, SIGHUP})
        for (long k = 1; k <= p.writes; ++k) {
          SCOPED_TRACE(p.exe + ", " + strsignal(sig) + " after write " +
                       std::to_string(k) + (existing ? ", over a file" : ""));
          unlink(out.c_str());
          if (existing) write_file(out, previous);
          TracedRun run =
              run_traced(p.exe, {in, out}, log, {"write", k, 0, sig});
          EXPECT_EQ(run.result.status, kKilledBy + sig);
          EXPECT_EQ(after_announcement(run.result.screen), p.marks(k));
          EXPECT_EQ(run.result.errors, "");
          const std::string kept =
              existing ? previous : p.output.substr(0, p.kept(k));
          EXPECT_TRUE(read_file(out) == kept)
              << read_file(out).size() << " bytes";
          EXPECT_EQ(names_in(dir.path()),
                    (std::set<std::string>{"calls", "input", "output"}));
          if (testing::Test::HasFailure()) return;
        }
  }
}

// The end of a replacement: a signal after the new file's fsync or its
// close ends the run before the rename, the output as it was; after the
// rename the output is the new one, and the run is complete.
TEST(SignalAfterEachWrite, AReplacedOutputChangesOnlyByTheRename) {
  struct Case {
    std::string after; // the call the signal follows
    bool replaced;     // the output is the new one
  };
  const std::vector<Case> cases = {
      {"fsync", false}, {"close", false}, {"rename", true}};
  const std::string bytes = random_bytes(40 * 16, 7);
  TempDir dir;
  const std::string in = dir / "input", out = dir / "output",
                    log = dir / "calls";
  const std::string previous = "previous contents\n";
  for (const auto &[exe, input, output] :
       {std::tuple{HEXPAIR_DUMPHEX, bytes, reference_dump(bytes)},
        std::tuple{HEXPAIR_PACKHEX, reference_dump(bytes), bytes}}) {
    write_file(in, input);
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(exe) + ", SIGTERM after " + c.after);
      write_file(out, previous);
      // The new file's close: the first close, after its fsync, of the
      // descriptor synced.
      long nth = 1;
      if (c.after == "close") {
        TracedRun clean = run_traced(exe, {in, out}, log, {});
        int synced = -1;
        nth = 0;
        for (const FileCall &call : clean.calls) {
          if (call.kind == "fsync") synced = call.fd;
          if (call.kind != "close") continue;
          ++nth;
          if (call.fd == synced) break;
        }
        ASSERT_GE(synced, 0);
        write_file(out, previous);
      }
      TracedRun run =
          run_traced(exe, {in, out}, log, {c.after, nth, 0, SIGTERM});
      EXPECT_EQ(run.result.status, c.replaced ? 0 : kKilledBy + SIGTERM);
      EXPECT_TRUE(read_file(out) == (c.replaced ? output : previous));
      EXPECT_EQ(names_in(dir.path()),
                (std::set<std::string>{"calls", "input", "output"}));
    }
  }
}

} // namespace
