// A signal right after each write of the output file, which the preload
// sends as the write returns: dumphex finishes the line it was writing (the
// characters and the line end are two writes), packhex has written a whole
// block; then the run ends by the signal, with nothing more printed and
// nothing on standard error.
#include "fault_trace.h"
#include "test_support.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>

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
  for (const Program &p : programs) {
    write_file(in, p.input);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
      for (long k = 1; k <= p.writes; ++k) {
        SCOPED_TRACE(p.exe + ", " + strsignal(sig) + " after write " +
                     std::to_string(k));
        TracedRun run = run_traced(p.exe, {in, out}, log, {"write", k, 0, sig});
        EXPECT_EQ(run.result.status, kKilledBy + sig);
        EXPECT_EQ(after_announcement(run.result.screen), p.marks(k));
        EXPECT_EQ(run.result.errors, "");
        EXPECT_TRUE(read_file(out) == p.output.substr(0, p.kept(k)))
            << read_file(out).size() << " bytes";
        if (testing::Test::HasFailure()) return;
      }
  }
}

} // namespace
