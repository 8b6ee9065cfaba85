// Each file a run opens is looked at once, as it opens: the checks that
// come after (a folder? the input? a file a standard stream writes?) use
// that look. The calls are those the fault preload logs.
#include "fault_trace.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <map>

namespace {

struct LookCase {
  const char *name;
  const char *exe;
  std::vector<std::string> options;
  std::string input;
  bool output_exists; // replaced by the run
};

TEST(FileLooks, EachFileOpenedIsLookedAtOnce) {
  const std::string bytes = random_bytes(100, 9);
  const std::string listing = reference_dump(bytes);
  const std::vector<LookCase> cases = {
      {"dumphex", HEXPAIR_DUMPHEX, {}, bytes, false},
      {"dumphex --buffered", HEXPAIR_DUMPHEX, {"--buffered"}, bytes, false},
      {"dumphex, a part",
       HEXPAIR_DUMPHEX,
       {"--skip=3", "--length=50"},
       bytes,
       false},
      {"dumphex over an output", HEXPAIR_DUMPHEX, {}, bytes, true},
      {"packhex", HEXPAIR_PACKHEX, {}, listing, false},
      {"packhex --buffered", HEXPAIR_PACKHEX, {"--buffered"}, listing, false},
      {"packhex over an output", HEXPAIR_PACKHEX, {}, listing, true},
      {"packhex --patch", HEXPAIR_PACKHEX, {"--patch"}, listing, true},
  };
  for (const LookCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    write_file(in, c.input);
    if (c.output_exists) write_file(out, std::string(200, 'x'));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-q", in, out});
    TracedRun run = run_traced(c.exe, args, dir / "calls", {});
    ASSERT_EQ(run.result.status, 0) << run.result.errors;
    // fstat calls on each descriptor while it is open.
    std::map<int, int> looks;
    int opened = 0;
    for (const FileCall &call : run.calls) {
      if (call.kind == "open" && !call.failed) {
        looks[static_cast<int>(call.result)] = 0;
        ++opened;
      }
      if (call.kind == "fstat") {
        EXPECT_EQ(++looks[call.fd], 1) << "descriptor " << call.fd;
      }
      if (call.kind == "close") looks.erase(call.fd);
    }
    EXPECT_GE(opened, 2);
  }
}

} // namespace
