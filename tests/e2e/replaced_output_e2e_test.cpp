// An existing output through the executables: replaced only by a complete
// run, its mode, owner, group and links kept; as it was after invalid
// input or a signal, with no new file left beside it; and the outputs that
// are written in place, as before.
#include "screen.h"
#include "test_support.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const std::string kOld = "the output as it was\n";

RunResult run_in(const TempDir &dir, const ProgramUnderTest &p,
                 const std::vector<std::string> &args,
                 RunOptions options = {}) {
  options.cwd = dir.path();
  return run_executable(p.exe, args, options);
}

struct stat status_of(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

// The listing of the bytes with a token made invalid on the given line.
std::string spoiled(const std::string &listing, std::size_t line) {
  std::string bad = listing;
  bad.replace((line - 1) * 50, 2, "ZZ");
  return bad;
}

// The reported case: a token turned to ZZ on line 5000 of a listing of
// 151,344 bytes, packed over the binary it came from: the message, status
// 1, and the binary as it was, plain, buffered and with the address check.
TEST(ReplacedOutput, AnInvalidListingLeavesTheOutputAsItWas) {
  const std::string bytes = random_bytes(151344, 11);
  for (const std::vector<std::string> &options :
       std::vector<std::vector<std::string>>{
           {"-q"}, {"-q", "--buffered"}, {"-q", "--check-addresses"}}) {
    SCOPED_TRACE(options.back());
    TempDir dir;
    write_file(dir / "victim.hex", spoiled(reference_dump(bytes), 5000));
    write_file(dir / "victim.bin", bytes);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"victim.hex", "victim.bin"});
    RunResult r = run_in(dir, packhex(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "victim.hex:5000:1: error: invalid token \"ZZ\": not "
                        "a hex digit\n");
    EXPECT_TRUE(read_file(dir / "victim.bin") == bytes);
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"victim.bin", "victim.hex"}));
  }
}

// A complete run over an existing output gives the bytes of a run into a
// new one, in a new file that keeps the output's mode, special bits
// included.
TEST(ReplacedOutput, ACompleteRunGivesTheBytesOfANewOutput) {
  const std::string bytes = random_bytes(5000, 12);
  struct Case {
    const ProgramUnderTest &program;
    std::string input;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {dumphex(), bytes, {}},
      {dumphex(), bytes, {"--buffered", "--addresses", "--ascii"}},
      {packhex(), reference_dump(bytes), {}},
      {packhex(), reference_dump(bytes), {"--buffered"}},
  };
  for (const Case &c : cases) {
    for (mode_t mode : {0600u, 0640u, 06750u}) {
      SCOPED_TRACE(c.program.name + " " + testing::PrintToString(c.options) +
                   " mode " + std::to_string(mode));
      TempDir dir;
      write_file(dir / "in", c.input);
      write_file(dir / "out", kOld);
      ASSERT_EQ(chmod((dir / "out").c_str(), mode), 0);
      const ino_t old_inode = status_of(dir / "out").st_ino;
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"-q", "in", "new"});
      ASSERT_EQ(run_in(dir, c.program, args).status, 0);
      args.back() = "out";
      RunResult r = run_in(dir, c.program, args);
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_TRUE(read_file(dir / "out") == read_file(dir / "new"));
      struct stat st = status_of(dir / "out");
      EXPECT_NE(st.st_ino, old_inode);
      EXPECT_EQ(st.st_mode & 07777, mode);
      EXPECT_EQ(names_in(dir.path()),
                (std::set<std::string>{"in", "new", "out"}));
    }
  }
}

// A symbolic link stays a link: the file it names, through a chain of
// relative links in other folders, is replaced in its own folder, or kept
// as it was.
TEST(ReplacedOutput, ALinkStaysAndTheFileItNamesIsReplaced) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "b").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../b/mid", (dir / "a/link").c_str()), 0);
  ASSERT_EQ(symlink("target", (dir / "b/mid").c_str()), 0);
  const std::string bytes = random_bytes(700, 13);
  write_file(dir / "in.hex", reference_dump(bytes));
  write_file(dir / "bad.hex", spoiled(reference_dump(bytes), 20));
  write_file(dir / "b/target", kOld);
  RunResult bad = run_in(dir, packhex(), {"-q", "bad.hex", "a/link"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(read_file(dir / "b/target"), kOld);
  RunResult good = run_in(dir, packhex(), {"-q", "in.hex", "a/link"});
  EXPECT_EQ(good.status, 0) << good.errors;
  EXPECT_TRUE(read_file(dir / "b/target") == padded_to_16(bytes));
  char target[64] = {};
  EXPECT_GT(readlink((dir / "a/link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "../b/mid");
  EXPECT_EQ(names_in(dir / "a"), std::set<std::string>{"link"});
  EXPECT_EQ(names_in(dir / "b"), (std::set<std::string>{"mid", "target"}));
}

// The longest name a folder takes: the new file's name is cut to fit.
TEST(ReplacedOutput, TheLongestNameIsReplacedToo) {
  TempDir dir;
  const std::string name(255, 'n');
  write_file(dir / "in", "41 42\r\n");
  write_file(dir / name, kOld);
  const ino_t old_inode = status_of(dir / name).st_ino;
  EXPECT_EQ(run_in(dir, packhex(), {"-q", "in", name}).status, 0);
  EXPECT_EQ(read_file(dir / name), "AB");
  EXPECT_NE(status_of(dir / name).st_ino, old_inode);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in", name}));
}

// A signal at any moment of a run over an existing output, before the
// handlers are set, while it converts or while it replaces: the run dies
// by the signal with the output as it was, or completes with the new one;
// never a part, and no new file is left.
TEST(ReplacedOutput, ASignalAtAnyTimeLeavesTheOldOrTheNewOutput) {
  const std::string bytes = random_bytes(256 * 1024, 14);
  struct Case {
    const ProgramUnderTest &program;
    std::string input, output;
  };
  const std::vector<Case> cases = {{dumphex(), bytes, reference_dump(bytes)},
                                   {packhex(), reference_dump(bytes), bytes}};
  std::mt19937 random(15);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (const Case &c : cases) {
    TempDir dir;
    write_file(dir / "in", c.input);
    // The span of the delays: one and a half runs, however busy the
    // machine, so that some runs complete.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run_in(dir, c.program, {"-q", "in", "out"}).status, 0);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count();
    int killed = 0, completed = 0;
    for (int i = 0; i < 40; ++i) {
      const int sig = signals[i % 3];
      const long delay =
          std::uniform_int_distribution<long>(0, span * 3 / 2)(random);
      SCOPED_TRACE(c.program.name + ": signal " + std::to_string(sig) +
                   " after " + std::to_string(delay) + " us");
      write_file(dir / "out", kOld);
      // Every other run shows its screen, whose writes a signal may stop.
      std::vector<std::string> args = {"in", "out"};
      if (i % 2 == 0) args.insert(args.begin(), "-q");
      Child child =
          start_executable(c.program.exe, args, in_folder(dir.path()));
      usleep(static_cast<useconds_t>(delay));
      kill(child.pid, sig);
      int status = wait_at_most(child.pid, 60);
      close(child.stdout_fd);
      close(child.stderr_fd);
      if (status == 0) {
        ++completed;
        EXPECT_TRUE(read_file(dir / "out") == c.output);
      } else {
        ++killed;
        EXPECT_EQ(status, kKilledBy + sig);
        EXPECT_EQ(read_file(dir / "out"), kOld);
      }
      EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in", "out"}));
      if (testing::Test::HasFailure()) return;
    }
    std::cout << c.program.name << ": " << killed << " killed, " << completed
              << " completed\n";
  }
}

// How each output is written in place as before: the same file, which
// takes the run's bytes.
struct InPlace {
  const char *name;
  // Makes the output in the folder; gives the name the run is given and
  // the options of the run, or a reason to skip.
  std::function<std::string(const TempDir &, std::vector<std::string> &,
                            RunOptions &)>
      prepare;
};

// Where the output is another's, which only root can make.
std::string owned_by_nobody(const std::string &path) {
  uid_t uid;
  gid_t gid;
  if (getuid() != 0 || !nobody_ids(uid, gid))
    return "only root gives a file to nobody";
  if (chown(path.c_str(), uid, gid) != 0) return "chown failed";
  return "";
}

const std::vector<InPlace> &in_place_cases() {
  static const std::vector<InPlace> cases = {
      {"two links",
       [](const TempDir &dir, std::vector<std::string> &, RunOptions &) {
         EXPECT_EQ(link((dir / "out").c_str(), (dir / "other").c_str()), 0);
         return std::string();
       }},
      {"a folder that refuses a new file (as nobody)",
       [](const TempDir &dir, std::vector<std::string> &args,
          RunOptions &options) {
         EXPECT_EQ(mkdir((dir / "locked").c_str(), 0777), 0);
         EXPECT_EQ(rename((dir / "out").c_str(), (dir / "locked/out").c_str()),
                   0);
         EXPECT_EQ(chmod((dir / "locked/out").c_str(), 0666), 0);
         EXPECT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
         args.back() = "locked/out";
         options.as_nobody = true;
         return std::string();
       }},
      {"an owner the run cannot give (as nobody, the output root's)",
       [](const TempDir &dir, std::vector<std::string> &, RunOptions &options) {
         if (getuid() != 0) return std::string("only root can run as nobody");
         EXPECT_EQ(chmod((dir / "out").c_str(), 0666), 0);
         options.as_nobody = true;
         return std::string();
       }},
      {"a sticky folder, the output another's",
       [](const TempDir &dir, std::vector<std::string> &args, RunOptions &) {
         EXPECT_EQ(mkdir((dir / "sticky").c_str(), 0777), 0);
         EXPECT_EQ(chmod((dir / "sticky").c_str(), 01777), 0);
         EXPECT_EQ(rename((dir / "out").c_str(), (dir / "sticky/out").c_str()),
                   0);
         args.back() = "sticky/out";
         // The folder nobody's too, as fs.protected_regular lets root open
         // another's file there only then.
         std::string skip = owned_by_nobody(dir / "sticky");
         return skip.empty() ? owned_by_nobody(dir / "sticky/out") : skip;
       }},
      {"an extended attribute",
       [](const TempDir &dir, std::vector<std::string> &, RunOptions &) {
         if (setxattr((dir / "out").c_str(), "user.hexpair", "1", 1, 0) != 0)
           return std::string("the file system takes no user attribute: ") +
                  std::strerror(errno);
         return std::string();
       }},
      {"an input that is a pipe",
       [](const TempDir &, std::vector<std::string> &args, RunOptions &) {
         args = {"-c", "cat in | \"$@\" -q - out", "sh"}; // and the program

         return std::string();
       }},
      {"/dev/stdout after >",
       [](const TempDir &dir, std::vector<std::string> &args,
          RunOptions &options) {
         args.back() = "/dev/stdout";
         const std::string out = dir / "out";
         options.in_child = [out] {
           dup2(open(out.c_str(), O_WRONLY | O_TRUNC), STDOUT_FILENO);
         };
         return std::string();
       }},
      {"/dev/stdout after 1<>",
       [](const TempDir &dir, std::vector<std::string> &args,
          RunOptions &options) {
         args.back() = "/dev/stdout";
         const std::string out = dir / "out";
         options.in_child = [out] {
           dup2(open(out.c_str(), O_RDWR), STDOUT_FILENO);
         };
         return std::string();
       }},
      {"/dev/fd/20 after 20<>",
       [](const TempDir &dir, std::vector<std::string> &args,
          RunOptions &options) {
         args.back() = "/dev/fd/20";
         const std::string out = dir / "out";
         options.in_child = [out] { dup2(open(out.c_str(), O_RDWR), 20); };
         return std::string();
       }},
      {"/proc/self/fd/20 after 20<>",
       [](const TempDir &dir, std::vector<std::string> &args,
          RunOptions &options) {
         args.back() = "/proc/self/fd/20";
         const std::string out = dir / "out";
         options.in_child = [out] { dup2(open(out.c_str(), O_RDWR), 20); };
         return std::string();
       }},
      {"a link to /dev/stdout after 1<>",
       [](const TempDir &dir, std::vector<std::string> &args,
          RunOptions &options) {
         EXPECT_EQ(symlink("/dev/stdout", (dir / "screen").c_str()), 0);
         args.back() = "screen";
         const std::string out = dir / "out";
         options.in_child = [out] {
           dup2(open(out.c_str(), O_RDWR), STDOUT_FILENO);
         };
         return std::string();
       }},
      {"the file of standard input",
       [](const TempDir &dir, std::vector<std::string> &, RunOptions &options) {
         options.stdin_path = dir / "out";
         return std::string();
       }},
  };
  return cases;
}

TEST(ReplacedOutput, OtherOutputsAreWrittenInPlace) {
  const std::string bytes = random_bytes(3000, 16);
  for (const ProgramUnderTest *p : {&dumphex(), &packhex()}) {
    const std::string input = p == &dumphex() ? bytes : reference_dump(bytes);
    const std::string output =
        p == &dumphex() ? reference_dump(bytes) : padded_to_16(bytes);
    for (const InPlace &c : in_place_cases()) {
      SCOPED_TRACE(p->name + ": " + c.name);
      TempDir dir;
      write_file(dir / "in", input);
      write_file(dir / "out", kOld);
      std::vector<std::string> args = {"-q", "in", "out"};
      RunOptions options = in_folder(dir.path());
      const std::string skip = c.prepare(dir, args, options);
      if (!skip.empty()) {
        std::cout << "skipped " << c.name << ": " << skip << "\n";
        continue;
      }
      const bool shell = args.front() == "-c";
      if (shell)
        for (const std::string &word : command_for(p->exe))
          args.push_back(word);
      // The file itself, where a case moved it into a folder of its own.
      const std::string kept =
          file_exists(dir / "locked/out")   ? dir / "locked/out"
          : file_exists(dir / "sticky/out") ? dir / "sticky/out"
                                            : dir / "out";
      const ino_t inode = status_of(kept).st_ino;
      const std::set<std::string> names = names_in(dir.path());
      RunResult r = run_executable(shell ? "/bin/sh" : p->exe, args, options);
      chmod((dir / "locked").c_str(), 0755); // for the look and the clean-up
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_TRUE(read_file(kept) == output) << read_file(kept).size();
      EXPECT_EQ(status_of(kept).st_ino, inode);
      EXPECT_EQ(names_in(dir.path()), names);
    }
  }
}

// Root replaces an output of another owner and gives the new file the
// output's owner, group and mode; so does nobody its own file in a sticky
// folder, which only the owner's runs replace.
TEST(ReplacedOutput, AnOwnerTheRunCanGiveIsKept) {
  uid_t uid;
  gid_t gid;
  if (getuid() != 0 || !nobody_ids(uid, gid))
    GTEST_SKIP() << "only root gives a file to nobody";
  for (bool sticky : {false, true}) {
    SCOPED_TRACE(sticky ? "sticky folder, as nobody" : "as root");
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), sticky ? 01777 : 0755), 0);
    ASSERT_EQ(chmod((dir / "f").c_str(), sticky ? 01777 : 0755), 0);
    write_file(dir / "in", "41 42\r\n");
    write_file(dir / "f/out", kOld);
    ASSERT_EQ(chown((dir / "f/out").c_str(), uid, gid), 0);
    ASSERT_EQ(chmod((dir / "f/out").c_str(), 0640), 0);
    const ino_t inode = status_of(dir / "f/out").st_ino;
    RunOptions options = in_folder(dir.path());
    options.as_nobody = sticky;
    RunResult r = run_executable(packhex().exe, {"-q", "in", "f/out"}, options);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_file(dir / "f/out"), "AB");
    struct stat st = status_of(dir / "f/out");
    EXPECT_NE(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(dir / "f"), std::set<std::string>{"out"});
  }
}

// An output that may not be written is refused as before, with 75 and the
// output as it was, though its folder would take a new file.
TEST(ReplacedOutput, AnOutputThatMayNotBeWrittenIsRefused) {
  TempDir dir;
  write_file(dir / "in", "41 42\r\n");
  write_file(dir / "out", kOld);
  ASSERT_EQ(chmod((dir / "out").c_str(), 0444), 0);
  RunResult r = run_in(dir, packhex(), {"in", "out"}, as_nobody());
  EXPECT_EQ(r.status, 75);
  EXPECT_EQ(r.screen,
            announced(packhex(), "in", "out") + error_report_text(75, 220));
  EXPECT_EQ(read_file(dir / "out"), kOld);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in", "out"}));
}

} // namespace
