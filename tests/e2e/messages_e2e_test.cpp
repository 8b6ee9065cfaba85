// Standard error: one line for each end that has something to say, in the
// form "program: subject: reason" ("file:line:column: error: ..." for an
// invalid token), while standard output keeps the screen as it is.
#include "screen.h"
#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One run in a fresh folder: prepare fills it, the program starts there with args, and its whole
// standard error and exit status must equal errors and status. Relative names in args, and in the
// expected text, are therefore those of files inside that folder.
struct MessageCase {
  const char *name;
  // Held by reference and not copied, so the program's description must outlive the static table
  // of cases.
  const ProgramUnderTest &program;
  // Returns void because ASSERT_EQ, used inside several of these functions, needs a function it
  // can leave with a plain return.
  std::function<void(const TempDir &)> prepare;
  std::vector<std::string> args;
  std::string errors;
  int status;
};

// The file name is fixed: the args of the cases that call this, and the "in:line:column" of their
// messages, rely on it.
void listing(const TempDir &d, const std::string &text) {
  write_file(d / "in", text);
}

const std::vector<MessageCase> &message_cases() {
  // Both a valid listing and plain bytes to dump, so a case that starts from it fails over its
  // output and not its input.
  auto some_input = [](const TempDir &d) { write_file(d / "in", "41\r\n"); };
  auto nothing = [](const TempDir &) {};
  static const std::vector<MessageCase> cases = {
      {"a missing input",
       dumphex(),
       nothing,
       {"in", "out"},
       "dumphex: in: No such file or directory\n",
       53},
      {"a missing folder",
       packhex(),
       nothing,
       {"no/in", "out"},
       "packhex: no/in: No such file or directory\n",
       76},
      {"a dangling input link into a missing folder",
       dumphex(),
       [](const TempDir &d) {
         // The target need not exist for symlink to succeed, and it is resolved from the link's
         // own folder. The reason text is the same as for a missing file, but the status tells
         // them apart: 53 where only the file is missing, 76 where its folder is.
         ASSERT_EQ(symlink("no/such/in", (d / "link").c_str()), 0);
       },
       {"link", "out"},
       "dumphex: link: No such file or directory\n",
       76},
      {"a dangling output link into a missing folder",
       packhex(),
       [&](const TempDir &d) {
         some_input(d);
         // Leads out of the test's folder, to a "gone" beside it that must not exist. The message
         // still names the link as it was given, not its target.
         ASSERT_EQ(symlink("../gone/out", (d / "link").c_str()), 0);
       },
       {"in", "link"},
       "packhex: link: No such file or directory\n",
       76},
      // As many links as the kernel follows, 40, the last into a missing
      // folder: each is followed.
      {"a chain of 40 links into a missing folder",
       packhex(),
       [&](const TempDir &d) {
         some_input(d);
         // Makes 39 links, l1 to l2 up to l39 to l40; the one made after the loop is the fortieth.
         // One more would make the kernel give up with a different error, too many levels of
         // links.
         for (int i = 1; i < 40; ++i)
           ASSERT_EQ(symlink(("l" + std::to_string(i + 1)).c_str(),
                             (d / ("l" + std::to_string(i))).c_str()),
                     0);
         ASSERT_EQ(symlink("gone/out", (d / "l40").c_str()), 0);
       },
       {"in", "l1"},
       "packhex: l1: No such file or directory\n",
       76},
      {"a folder as output",
       dumphex(),
       [&](const TempDir &d) {
         some_input(d);
         mkdir((d / "folder").c_str(), 0755);
       },
       {"in", "folder"},
       "dumphex: folder: Is a directory\n",
       75},
      {"the same file",
       dumphex(),
       some_input,
       {"in", "in"},
       "dumphex: in: the output names the input file\n",
       75},
      {"the same file through a link",
       packhex(),
       [&](const TempDir &d) {
         some_input(d);
         // The two names differ but lead to one file, so comparing the arguments as text would not
         // find this.
         ASSERT_EQ(symlink("in", (d / "link").c_str()), 0);
       },
       {"in", "link"},
       "packhex: link: the output names the input file\n",
       75},
      {"a folder as input",
       dumphex(),
       [](const TempDir &d) { mkdir((d / "folder").c_str(), 0755); },
       {"folder", "out"},
       "dumphex: folder: Is a directory\n",
       75},
      {"standard output as the output, by name",
       packhex(),
       some_input,
       {"in", "-"},
       "packhex: -: " + stdout_refusal(packhex()) + "\n",
       75},
      {"a full device",
       packhex(),
       some_input,
       {"in", "/dev/full"},
       "packhex: /dev/full: No space left on device\n",
       61},
      {"a control character in a name",
       packhex(),
       nothing,
       {"x\x1b[31m", "out"},
       "packhex: x?[31m: No such file or directory\n",
       53},
      {"a token that is no hex digit",
       packhex(),
       [](const TempDir &d) { listing(d, "; comment\r\n4Z\r\n"); },
       {"in", "out"},
       "in:2:1: error: invalid token \"4Z\": not a hex digit\n",
       1},
      {"a token over FF",
       packhex(),
       [](const TempDir &d) { listing(d, "41 100\r\n"); },
       {"in", "out"},
       "in:1:4: error: invalid token \"100\": value over FF\n",
       1},
      {"bytes outside printable ASCII in a token",
       packhex(),
       [](const TempDir &d) { listing(d, "4\x7f\xd0\x90\\\r\n"); },
       {"in", "out"},
       "in:1:1: error: invalid token \"4\\x7F\\xD0\\x90\\x5C\": not a hex "
       "digit\n",
       1},
      {"a token of 51 characters",
       packhex(),
       [](const TempDir &d) {
         // The only character that is no hex digit is the last, past the 40 that the message shows
         // before "...", so the whole token has to be examined. Its value would also be over FF,
         // but the bad digit is the reason given.
         listing(d, "0123456789012345678901234567890123456789ABCDEFABCDEG\n");
       },
       {"in", "out"},
       "in:1:1: error: invalid token "
       "\"0123456789012345678901234567890123456789...\": not a hex digit\n",
       1},
  };
  return cases;
}

TEST(Messages, EachEndSaysWhyOnStandardError) {
  for (const MessageCase &c : message_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A failed ASSERT inside prepare leaves only that function: the failure is recorded and the
    // program still runs.
    c.prepare(dir);
    RunResult r = run_executable(c.program.exe, c.args, in_folder(dir.path()));
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.status, c.status);
  }
}

// Through 2>&1 the line on standard error starts a line of its own; the
// bytes of standard output around it are those of the screen.
TEST(Messages, OnTheSameStreamTheyStartALineOfTheirOwn) {
  TempDir dir;
  write_file(dir / "bad", "41\r\nG1\r\n");
  write_file(dir / "good", "41\r\n");
  RunOptions options = in_folder(dir.path());
  // Both streams now arrive in screen in the order they were written, which is what the
  // expectations below compare.
  options.errors_to_screen = true;
  RunResult missing = run_executable(dumphex().exe, {"in", "out"}, options);
  // The report leaves its line open, so a line feed must come before the message. After the
  // invalid-input message below none is expected.
  EXPECT_EQ(missing.screen, announced(dumphex(), "in", "out") +
                                error_report_text(53, 110) +
                                "\ndumphex: in: No such file or directory\n");
  RunResult bad = run_executable(packhex().exe, {"bad", "out"}, options);
  EXPECT_EQ(bad.screen,
            announced(packhex(), "bad", "out") + invalid_input_message(2) +
                "bad:2:1: error: invalid token \"G1\": not a hex digit\n");
  RunResult good = run_executable(packhex().exe, {"good", "out"}, options);
  // A run that succeeds adds nothing after its mark, not even a line feed.
  EXPECT_EQ(good.screen, announced(packhex(), "good", "out") + "T");
}

// The longest argument the kernel passes, 131,071 bytes and its NUL, is
// shown whole on standard error as a name, its control byte masked.
TEST(Messages, TheLongestNameIsShownWhole) {
  std::string name(131071, 'n');
  // One byte is replaced, not added, so the length stays at the limit and 130,070 plus 1,000, that
  // is 131,070, letters follow the "?" in the message.
  name[0] = '\x01';
  TempDir dir;
  RunResult r =
      run_executable(dumphex().exe, {name, "out"}, in_folder(dir.path()));
  EXPECT_NE(r.status, 0);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not two texts of 128 KiB.
  EXPECT_TRUE(r.errors == "dumphex: ?" + std::string(131070, 'n') +
                              ": File name too long\n")
      << r.errors.size() << " bytes";
}

} // namespace
