// The open policy shared by every way of opening: the refusals and their
// codes, "path not found" through links, closing, and the errno table.
#include "code_of.h"
#include "line_input.h"
#include "output_file.h"
#include "record_input.h"
#include "stream_files.h"
#include "test_support.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row of the table: a path, the way to open it and the code that must come out, where 0 stands
// for an open that succeeds.
struct OpenCase {
  const char *name;
  std::string path; // relative to the folder, unless it starts with "/"
  enum { record, line, writing } way;
  int code;
};

// Opens the path the given way; the error code, or 0.
int open_code(const std::string &path, decltype(OpenCase::way) way) {
  OpenFile none;
  switch (way) {
  case OpenCase::record: {
    RecordInput f;
    int code = code_of([&] { open_for_record_reading(f, path, kHere); });
    EXPECT_EQ(f.file.fd < 0, code != 0);
    return code;
  }
  case OpenCase::line: {
    LineInput f;
    int code = code_of([&] { open_for_line_reading(f, path, kHere); });
    EXPECT_EQ(f.file.fd < 0, code != 0);
    return code;
  }
  default: {
    OutputFile f;
    StandardStreams streams; // each looked at as the run would
    int code = code_of([&] {
      open_for_writing(f, path, none, streams,
                       {.screen_is_free = true, .open = kHere});
    });
    EXPECT_EQ(f.file.fd < 0, code != 0);
    return code;
  }
  }
}

TEST(OpenFile, RefusalsAndTheirCodes) {
  TempDir dir;
  write_file(dir / "file", "x");
  mkdir((dir / "folder").c_str(), 0755);
  // Nobody opens the FIFO for reading: a blocking open for writing would wait here forever, so the
  // refusal with 71 also shows that the open does not block.
  mkfifo((dir / "fifo").c_str(), 0644);
  // Links that dangle: to a missing file in a folder that is there, to one
  // in a missing folder, relative to the link's own folder, and in a chain.
  ASSERT_EQ(symlink("none", (dir / "to-missing-file").c_str()), 0);
  ASSERT_EQ(symlink("no/x", (dir / "to-missing-folder").c_str()), 0);
  mkdir((dir / "sub").c_str(), 0755);
  // The target counts from sub, so it leads to no/x beside sub, not to a place above the temporary
  // folder.
  ASSERT_EQ(symlink("../no/x", (dir / "sub/up-to-missing-folder").c_str()), 0);
  ASSERT_EQ(symlink("to-missing-folder", (dir / "chain").c_str()), 0);
  ASSERT_EQ(symlink("folder/none", (dir / "into-folder").c_str()), 0);
  ASSERT_EQ(symlink("/hexpair-no-folder/x", (dir / "absolute").c_str()), 0);
  // The system reports ENOENT for a missing file and for a missing folder alike, and
  // error_code_for turns that into 53. The rows with 76 for no/x therefore need a look at the
  // folder, through the links as well; file/x gets its 76 from ENOTDIR.
  const std::vector<OpenCase> cases = {
      {"empty name, record reading", "", OpenCase::record, 64},
      {"empty name, line reading", "", OpenCase::line, 64},
      {"empty name, writing", "", OpenCase::writing, 64},
      {"missing file", "nope", OpenCase::record, 53},
      {"missing folder", "no/x", OpenCase::line, 76},
      {"missing folder, writing", "no/x", OpenCase::writing, 76},
      {"a file used as a folder", "file/x", OpenCase::line, 76},
      {"a link to a missing file", "to-missing-file", OpenCase::line, 53},
      {"a link into a missing folder", "to-missing-folder", OpenCase::line, 76},
      {"a link into a missing folder, writing", "to-missing-folder",
       OpenCase::writing, 76},
      {"a relative link from a subfolder", "sub/up-to-missing-folder",
       OpenCase::writing, 76},
      {"a chain of links", "chain", OpenCase::writing, 76},
      {"an absolute link into a missing folder", "absolute", OpenCase::line,
       76},
      {"a missing file in the root folder", "/hexpair-no-file", OpenCase::line,
       53},
      {"a link into a folder that is there, writing", "into-folder",
       OpenCase::writing, 0},
      {"a folder for record reading", "folder", OpenCase::record, 75},
      {"a folder for writing", "folder", OpenCase::writing, 75},
      {"a FIFO with no reader for writing", "fifo", OpenCase::writing, 71},
  };
  for (const OpenCase &c : cases) {
    // The trace also covers the descriptor checks inside open_code, which do not name the case
    // themselves.
    SCOPED_TRACE(c.name);
    // An empty name must reach the open still empty, and joining it to the folder would hide the
    // case.
    std::string path = c.path.empty()            ? ""
                       : c.path.starts_with('/') ? c.path
                                                 : dir / c.path;
    EXPECT_EQ(open_code(path, c.way), c.code);
  }
  // Refused reading must not create the file it looked for.
  EXPECT_FALSE(file_exists(dir / "nope"));
  EXPECT_TRUE(file_exists(dir / "folder/none")); // created through the link
}

// A name without a slash has no folder part to look up; it must count as lying in the current
// folder, which exists, and give 53 rather than 76.
TEST(OpenFile, AMissingBareNameInTheCurrentFolder) {
  EXPECT_EQ(open_code("hexpair-none", OpenCase::line), 53);
}

TEST(CloseFile, ReleasesTheDescriptorOnceAndOnlyOnce) {
  TempDir dir;
  const std::string name = dir / "in";
  write_file(name, "A\r\n");
  for (bool quietly : {false, true}) {
    SCOPED_TRACE(quietly ? "close_quietly" : "close_file");
    LineInput f;
    open_for_line_reading(f, name, kHere);
    // Kept apart from f, because the number is still needed after the close.
    int fd = f.file.fd;
    // F_GETFD changes nothing and fails on a number that is not open, which makes it a plain test
    // for an open descriptor.
    ASSERT_NE(fcntl(fd, F_GETFD), -1);
    if (quietly)
      close_quietly(f.file);
    else
      close_file(f.file, kHere);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1); // the descriptor is gone
    // This reads the errno of the fcntl just above, so no other system call may come between.
    EXPECT_EQ(errno, EBADF);
    // A second close must not close a descriptor that has the number now.
    int other = open(name.c_str(), O_RDONLY);
    // POSIX hands out the lowest free number, so the one just released comes back: if 5 was
    // closed, open gives 5. With another number the closes below would prove nothing.
    ASSERT_EQ(other, fd);
    close_file(f.file, kHere);
    close_quietly(f.file);
    // Had f still remembered its old number, one of the two closes would have closed this
    // descriptor.
    EXPECT_NE(fcntl(other, F_GETFD), -1);
    close(other);
  }
}

TEST(ErrorCodeFor, SortsErrnoIntoTheTable) {
  const std::vector<std::pair<int, int>> cases = {
      {EACCES, 75}, {EPERM, 75}, {EISDIR, 75}, {ETXTBSY, 75},   {EMFILE, 67},
      {ENFILE, 67}, {EROFS, 70}, {ENOSPC, 61}, {EDQUOT, 61},    {EFBIG, 61},
      {EIO, 72},    {ENXIO, 71}, {ENODEV, 71}, {ENOMEDIUM, 71}, {ENOTDIR, 76},
      {EINVAL, 51}, {ELOOP, 51}, {ENOENT, 53}, {ENOMEM, 14},
  };
  for (auto [err, code] : cases)
    EXPECT_EQ(static_cast<int>(error_code_for(err)), code) << err;
}

} // namespace
