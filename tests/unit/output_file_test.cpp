// The output file: bytes go out unchanged and at once, the files it must
// not be are refused by any name before anything is cut, and an existing
// output is replaced only at the end of a complete run.
#include "code_of.h"
#include "line_input.h"
#include "output_file.h"
#include "stream_files.h"
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(OpenForWriting, RefusesTheOpenInputByAnyName) {
  TempDir dir;
  const std::string in = dir / "in";
  write_file(in, "keep");
  ASSERT_EQ(link(in.c_str(), (dir / "hard").c_str()), 0);
  ASSERT_EQ(symlink(in.c_str(), (dir / "soft").c_str()), 0);
  LineInput input;
  open_for_line_reading(input, in, kHere);
  for (std::string name : {"in", "hard", "soft", "./in"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    OutputFile out;
    StandardStreams streams; // each looked at as the run would
    EXPECT_EQ(code_of([&] {
                open_for_writing(out, path, input.file, streams,
                                 {.screen_is_free = true, .open = kHere});
              }),
              75);
  }
  EXPECT_EQ(read_file(in), "keep");
}

// Standard output or standard error opened onto the output file: the
// screen text or a message would land in the data.
TEST(OpenForWriting, RefusesAStandardStreamThatIsTheOutput) {
  struct Case {
    const char *name;
    int stream;
    bool screen_is_free;
    int code;
  };
  const std::vector<Case> cases = {
      {"standard output", STDOUT_FILENO, false, 75},
      {"standard output, nothing on the screen", STDOUT_FILENO, true, 0},
      {"standard error", STDERR_FILENO, false, 75},
      {"standard error, nothing on the screen", STDERR_FILENO, true, 75},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string out = dir / "out";
    write_file(out, "keep");
    int saved = dup(c.stream);
    int fd = open(out.c_str(), O_WRONLY | O_APPEND);
    dup2(fd, c.stream);
    close(fd);
    OutputFile f;
    StandardStreams streams; // each looked at as the run would
    OpenFile none;
    int code = code_of([&] {
      open_for_writing(f, out, none, streams,
                       {.screen_is_free = c.screen_is_free, .open = kHere});
    });
    dup2(saved, c.stream);
    close(saved);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(read_file(out), code ? "keep" : "");
  }
}

TEST(OpenForWriting, StandardOutputByItsNameOnlyWithAFreeScreen) {
  // Standard output a pipe of its own, standard error elsewhere.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int saved = dup(STDOUT_FILENO);
  dup2(fds[1], STDOUT_FILENO);
  close(fds[1]);
  OutputFile busy, given;
  StandardStreams streams; // each looked at as the run would
  OpenFile none;
  const std::string dash = "-";
  int refused = code_of([&] {
    open_for_writing(busy, dash, none, streams,
                     {.screen_is_free = false, .open = kHere});
  });
  int taken = code_of([&] {
    open_for_writing(given, dash, none, streams,
                     {.screen_is_free = true, .open = kHere});
  });
  if (taken == 0) write_text(given, "data", kHere);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(refused, 75);
  EXPECT_EQ(taken, 0);
  EXPECT_GT(given.file.fd, STDERR_FILENO); // a copy: closing it keeps stdout
  EXPECT_TRUE(given.stream);
  close_file(given.file, kHere);
  char got[8] = {};
  EXPECT_EQ(read(fds[0], got, sizeof got), 4);
  EXPECT_STREQ(got, "data");
  close(fds[0]);
}

// A new output is made for reading and writing by all, less the umask, as
// other tools make theirs.
TEST(OpenForWriting, ANewFileTakesTheUsualMode) {
  TempDir dir;
  const std::string name = dir / "out";
  mode_t old = umask(022);
  OpenFile none;
  OutputFile f;
  StandardStreams streams; // each looked at as the run would
  open_for_writing(f, name, none, streams,
                   {.screen_is_free = true, .open = kHere});
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// An existing output with bytes, from a regular input, is written through
// a new file beside it, which takes the output's name only at the end of a
// complete run: an incomplete one, or one that stops on the way (the
// output file's end), leaves the output as it was and no new file.
TEST(OpenForWriting, AnExistingOutputChangesOnlyAtACompleteEnd) {
  enum class End { complete, incomplete, stopped };
  for (End end : {End::complete, End::incomplete, End::stopped}) {
    SCOPED_TRACE(static_cast<int>(end));
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    write_file(in, "41\r\n");
    write_file(out, "keep");
    LineInput input;
    open_for_line_reading(input, in, kHere);
    {
      OutputFile f;
      StandardStreams streams; // each looked at as the run would
      open_for_writing(f, out, input.file, streams,
                       {.screen_is_free = true, .open = kHere});
      EXPECT_FALSE(f.replacement.path.empty());
      write_text(f, "new bytes", kHere);
      EXPECT_EQ(read_file(out), "keep");
      EXPECT_EQ(names_in(dir.path()).size(), 3u); // in, out, the new file
      if (end == End::complete)
        finish_output(f, {.close = kHere, .sync = kHere, .rename = kHere});
      if (end == End::incomplete) {
        EXPECT_EQ(abandon_output(f), 0);
      }
    }
    EXPECT_EQ(read_file(out), end == End::complete ? "new bytes" : "keep");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in", "out"}));
  }
}

TEST(WriteText, BytesGoOutUnchangedAndAtOnce) {
  TempDir dir;
  const std::string name = dir / "out";
  OpenFile none;
  OutputFile f;
  StandardStreams streams; // each looked at as the run would
  open_for_writing(f, name, none, streams,
                   {.screen_is_free = true, .open = kHere});
  EXPECT_FALSE(f.stream);
  std::string bytes("\0\r\n\x1a\xff", 5);
  write_text(f, bytes, kHere);
  EXPECT_EQ(read_file(name), bytes); // nothing held back
  write_text(f, "\r\n", kHere);
  close_file(f.file, kHere);
  EXPECT_EQ(read_file(name), bytes + "\r\n");
}

} // namespace
