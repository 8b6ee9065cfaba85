// --buffered against the unbuffered run: the same listing and the same bytes,
// messages and statuses, for inputs around every piece border, every
// listing shape and the options of each program; larger blocks with one
// mark each; and what is converted reaches the output before a wait.
#include "screen.h"
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPiece = 65536; // a read, and a block of packhex

std::vector<std::string> with(std::vector<std::string> args,
                              const std::vector<std::string> &more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

RunResult run(const ProgramUnderTest &p, const TempDir &dir,
              const std::vector<std::string> &args, RunOptions options = {}) {
  options.cwd = dir.path();
  return run_executable(p.exe, args, options);
}

// The run over standard input from a pipe, into the file "piped".
RunResult run_piped(const ProgramUnderTest &p, const TempDir &dir,
                    const std::string &in,
                    const std::vector<std::string> &options) {
  std::vector<std::string> args = {"-c", "cat \"$0\" | \"$@\" - piped", in};
  for (const std::string &word : command_for(p.exe))
    args.push_back(word);
  args.insert(args.end(), options.begin(), options.end());
  return run_executable("/bin/sh", args, in_folder(dir.path()));
}

// The screen without the marks of the blocks and the line ends among them.
std::string without_marks(const std::string &screen) {
  std::string shown;
  for (char c : screen)
    if (c != 'T' && c != '\n') shown += c;
  return shown;
}

std::string joined(const std::vector<std::string> &words) {
  std::string text;
  for (const std::string &w : words)
    text += w + " ";
  return text;
}

TEST(Buffered, DumphexWritesThePlainListing) {
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"--exact"},
      {"--addresses"},
      {"--addresses", "--origin=FFF8"}, // the label grows in the first piece
      {"--addresses", "--origin=FFFFFFFFFFFFFFF0"}, // and wraps to 0000
      {"--ascii"},
      {"--ascii", "--addresses", "--lf", "--exact"},
      {"--skip=5", "--length=70001", "--addresses"},
      {"--skip=65537", "--ascii"},
      {"--lf"},
  };
  const std::string bytes = random_bytes(2 * kPiece + 40, 91);
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{15},
                           std::size_t{16}, std::size_t{17}, kPiece - 1, kPiece,
                           kPiece + 1, kPiece + 16, 2 * kPiece + 40}) {
    TempDir dir;
    write_file(dir / "in", bytes.substr(0, size));
    for (const auto &options : option_sets) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " + joined(options));
      RunResult unbuffered =
          run(dumphex(), dir, with(options, {"in", "unbuffered"}));
      RunResult buffered =
          run(dumphex(), dir, with(options, {"--buffered", "in", "out"}));
      EXPECT_EQ(unbuffered.status, 0);
      EXPECT_EQ(buffered.status, 0);
      EXPECT_EQ(buffered.screen, announced(dumphex(), "in", "out"));
      EXPECT_EQ(buffered.errors, "");
      EXPECT_TRUE(read_file(dir / "out") == read_file(dir / "unbuffered"));
      // From a pipe, which hands out pieces of its own sizes; of no size
      // known before, so that its labels grow as the addresses do.
      RunResult piped_unbuffered =
          run_piped(dumphex(), dir, "in", with(options, {"-q"}));
      EXPECT_EQ(piped_unbuffered.status, 0) << piped_unbuffered.errors;
      const std::string unbuffered_from_pipe = read_file(dir / "piped");
      RunResult piped =
          run_piped(dumphex(), dir, "in", with(options, {"-q", "--buffered"}));
      EXPECT_EQ(piped.status, 0) << piped.errors;
      EXPECT_TRUE(read_file(dir / "piped") == unbuffered_from_pipe);
    }
  }
}

// A file-size limit in the second piece: the report, the status and the
// line on standard error are the unbuffered run's, and the output holds what
// the kernel took of the listing, a prefix of it.
TEST(Buffered, DumphexFailsAsWithoutTheOption) {
  TempDir dir;
  const std::string bytes = random_bytes(3 * kPiece, 92);
  write_file(dir / "in", bytes);
  constexpr rlim_t kLimit = 300000;
  RunOptions limited = with_hook([] {
    struct rlimit limit = {kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  RunResult unbuffered = run(dumphex(), dir, {"in", "out"}, limited);
  std::string unbuffered_output = read_file(dir / "out");
  RunResult buffered =
      run(dumphex(), dir, {"--buffered", "in", "out"}, limited);
  EXPECT_EQ(unbuffered.status, 61);
  EXPECT_EQ(buffered.status, 61);
  EXPECT_EQ(buffered.screen, unbuffered.screen);
  EXPECT_EQ(buffered.errors, unbuffered.errors);
  EXPECT_EQ(read_file(dir / "out").size(), kLimit);
  EXPECT_TRUE(read_file(dir / "out") ==
              reference_dump(bytes).substr(0, kLimit));
  EXPECT_TRUE(unbuffered_output == read_file(dir / "out"));
}

// Listings of every shape the benchmark and the format know, each about
// three pieces long so that lines cross the chunk borders.
std::vector<std::pair<std::string, std::string>> listings() {
  const std::string bytes = random_bytes(3 * kPiece / 2 + 7, 93);
  const std::string dump = reference_dump(bytes);
  auto replaced = [](std::string text, auto change) {
    std::string out;
    for (char c : text)
      change(out, c);
    return out;
  };
  std::string lower = replaced(dump, [](std::string &o, char c) {
    o += c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  std::string blank = replaced(dump, [](std::string &o, char c) {
    o += c;
    if (c == '\n') o += "\r\n";
  });
  std::string column, column_lf, digits, zeros;
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string token = {hex[b >> 4], hex[b & 15]};
    column += token + "\r\n";
    column_lf += token + "\n";
    digits += std::string(1, hex[b & 15]) + " ";
    if (digits.size() % 32 == 0) digits += "\r\n";
    zeros += "000000" + token + (zeros.size() % 144 == 135 ? "\r\n" : " ");
  }
  std::string mixed;
  for (int i = 0; i < 4000; ++i)
    mixed += "; comment 0G\r\n# another\n/0100: B4 09 ba 09\r01\tCD!21\"CD 20\n"
             "\r\n  \t\r/x 0041 7 ff 000000AB\r\n\n";
  std::string long_line;
  for (std::size_t i = 0; i < kPiece; ++i)
    long_line += "41 ";
  return {
      {"dump", dump},
      {"dump, no last line end", dump.substr(0, dump.size() - 2)},
      {"dump cut in a token", dump.substr(0, 2 * kPiece + 1)},
      {"lower case", lower},
      {"an empty line after each", blank},
      {"one token a line", column},
      {"one token a line, LF", column_lf},
      {"one-digit tokens", digits},
      {"leading zeros", zeros},
      {"comments, labels, lone CR and LF", mixed + "AB CD\x1a; past\r\n"},
      {"lines longer than a chunk", long_line + "\r\n" + dump + long_line},
      {"byte-order mark", "\xEF\xBB\xBF" + dump},
      {"LF ends",
       replaced(dump, [](std::string &o,
                         char c) { o += c == '\r' ? "" : std::string(1, c); })},
      {"lone CR ends",
       replaced(dump, [](std::string &o,
                         char c) { o += c == '\n' ? "" : std::string(1, c); })},
      {"empty", ""},
      {"end mark only", "\x1a"},
  };
}

// Compares a buffered run with the unbuffered one: the same status, standard
// error and screen but for the marks; the same bytes, or on a failure a
// prefix of them. Each run makes its output anew: an existing one would
// keep what it held.
void expect_same_run(const TempDir &dir, const std::vector<std::string> &opts,
                     const std::string &expected_bytes = {}) {
  unlink((dir / "out").c_str());
  RunResult unbuffered = run(packhex(), dir, with(opts, {"in", "out"}));
  std::string unbuffered_output = read_file(dir / "out");
  unlink((dir / "out").c_str());
  RunResult buffered =
      run(packhex(), dir, with(opts, {"--buffered", "in", "out"}));
  std::string output = read_file(dir / "out");
  EXPECT_EQ(buffered.status, unbuffered.status);
  EXPECT_EQ(buffered.errors, unbuffered.errors);
  EXPECT_EQ(without_marks(buffered.screen), without_marks(unbuffered.screen));
  if (unbuffered.status == 0) {
    EXPECT_TRUE(output == unbuffered_output);
  } else {
    EXPECT_TRUE(padded_to_16(expected_bytes).starts_with(output))
        << output.size();
  }
  RunResult piped =
      run_piped(packhex(), dir, "in", with(opts, {"-q", "--buffered"}));
  EXPECT_EQ(piped.status, unbuffered.status);
  if (unbuffered.status == 0) {
    EXPECT_TRUE(read_file(dir / "piped") == unbuffered_output);
  }
}

TEST(Buffered, PackhexWritesThePlainBytes) {
  const std::vector<std::vector<std::string>> option_sets = {
      {}, {"--check-addresses"}, {"--check-addresses", "--origin=10"}};
  for (const auto &[name, listing] : listings()) {
    TempDir dir;
    write_file(dir / "in", listing);
    for (const auto &options : option_sets) {
      SCOPED_TRACE(name + ", " + joined(options));
      expect_same_run(dir, options);
    }
  }
}

// Invalid tokens and a wrong label before, at and after the chunk borders
// and inside a line longer than a chunk: the same message at the same line
// and column, and in the output a prefix of the bytes.
TEST(Buffered, PackhexFaultsAsWithoutTheOption) {
  const std::string bytes = random_bytes(3 * kPiece / 2, 94);
  const std::string dump = reference_dump(bytes);
  std::string labelled;
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    char label[24];
    std::snprintf(label, sizeof label, "/%04zX: ", at);
    labelled += label + dump.substr(at / 16 * 50, 50);
  }
  struct Case {
    std::string listing;
    std::vector<std::string> options;
  };
  std::vector<Case> cases;
  for (std::size_t at : {std::size_t{3}, kPiece - 2, kPiece, kPiece + 3,
                         2 * kPiece + 1, dump.size() - 4}) {
    std::string bad = dump;
    bad.replace(at, 1, "G");
    cases.push_back({bad, {}});
    std::string over = dump;
    std::size_t digit = dump.find_first_of("0123456789ABCDEF", at);
    over.insert(digit, "FF"); // a token of four digits or three
    cases.push_back({over, {}});
  }
  std::string wrong_label = labelled;
  wrong_label.replace(labelled.find("/2000:"), 6, "/2010:");
  cases.push_back({wrong_label, {"--check-addresses"}});
  std::string long_bad(3 * kPiece, '7');
  for (std::size_t i = 1; i < long_bad.size(); i += 2)
    long_bad[i] = ' ';
  long_bad[2 * kPiece + 10] = 'x';
  cases.push_back({dump + long_bad + "\r\n", {}});
  for (const Case &c : cases) {
    SCOPED_TRACE("case " + std::to_string(&c - cases.data()));
    TempDir dir;
    write_file(dir / "in", c.listing);
    RunResult unbuffered = run(packhex(), dir, with(c.options, {"in", "out"}));
    EXPECT_EQ(unbuffered.status, 1);
    expect_same_run(dir, c.options, bytes);
  }
}

// A block goes out at the first line end with 64 KiB pending, each with
// its mark: 300,000 bytes in dump lines are four full blocks and the rest.
TEST(Buffered, PackhexMarksOneBlockEach) {
  TempDir dir;
  const std::string bytes = random_bytes(300000, 95);
  write_file(dir / "in", reference_dump(bytes));
  RunResult r = run(packhex(), dir, {"--buffered", "in", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(after_announcement(r.screen), "TTTTT");
  EXPECT_TRUE(read_file(dir / "out") == padded_to_16(bytes));
}

// Standard input a FIFO whose writer sends a little at a time: what is
// converted is in the output while the program waits for more.
TEST(Buffered, WhatIsConvertedReachesTheOutputBeforeAWait) {
  struct Case {
    const ProgramUnderTest &program;
    std::string first, rest; // written before and after the look
    std::size_t seen;        // output bytes by the look
  };
  const std::string record = random_bytes(20, 96);
  const std::vector<Case> cases = {
      {dumphex(), record, "", 50},
      {packhex(), "AB CD\r\nEF", "\r\n", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program.name);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    RunOptions options = in_folder(dir.path());
    options.stdin_path = dir / "fifo";
    Child child = start_executable(c.program.exe,
                                   {"-q", "--buffered", "-", "out"}, options);
    int writer = open((dir / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, c.first.data(), c.first.size()),
              static_cast<ssize_t>(c.first.size()));
    EXPECT_TRUE(eventually([&] {
      struct stat st {};
      return stat((dir / "out").c_str(), &st) == 0 &&
             static_cast<std::size_t>(st.st_size) == c.seen;
    }));
    EXPECT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_read"); }));
    ASSERT_EQ(write(writer, c.rest.data(), c.rest.size()),
              static_cast<ssize_t>(c.rest.size()));
    close(writer);
    EXPECT_EQ(wait_at_most(child.pid, 10), 0);
    close(child.stdout_fd);
    close(child.stderr_fd);
    std::string expected = c.program.name == "dumphex"
                               ? reference_dump(record)
                               : std::string("\xAB\xCD\xEF");
    EXPECT_TRUE(read_file(dir / "out") == expected);
  }
}

// A terminal as the input, its lines typed one at a time: each line of
// whole records is in the output before the next is typed; Ctrl+D ends
// it, with the last line. And a /proc file, whose length stat gives as 0.
// Every whole line converted goes out, with its mark, before a read that
// may wait, also the last line that has come, whose line end is the last
// byte so far: nothing typed waits on the next line. The address moves past
// what went out, and the block after the wait is the last one.
TEST(Buffered, EveryWholeLineGoesOutBeforeAWait) {
  struct Case {
    const char *name;
    std::string first, rest; // written before and after the look
    std::string seen;        // output by the look
    std::vector<std::string> options;
    int status;
    std::string screen, bytes; // after the look, and at the end
  };
  const std::vector<Case> cases = {
      {"a line, its LF last", "41 42 43\n", "44\n", "ABC", {}, 0, "T", "ABCD"},
      {"two lines, a CR LF last",
       "41\r\n42\r\n",
       "43",
       "AB",
       {},
       0,
       "T",
       "ABC"},
      // The block before the wait is the last one.
      {"one byte, then the end", "7\n", "", "\x07", {}, 0, "", "\x07"},
      {"a label after the wait",
       "/0000: 41\n",
       "/0001: 42\n",
       "A",
       {"--check-addresses"},
       0,
       "T",
       "AB"},
      {"a wrong label after the wait",
       "/0000: 41\n",
       "/0000: 42\n",
       "A",
       {"--check-addresses"},
       1,
       invalid_input_message(2),
       "A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    RunOptions options = in_folder(dir.path());
    options.stdin_path = dir / "fifo";
    Child child = start_executable(
        packhex().exe, with(c.options, {"--buffered", "-", "out"}), options);
    int writer = open((dir / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, c.first.data(), c.first.size()),
              static_cast<ssize_t>(c.first.size()));
    // The mark is on the screen, the bytes in the file, and the program
    // waits for more.
    EXPECT_TRUE(read_until(child.stdout_fd, "Трансляция\nT").ends_with("T"));
    EXPECT_TRUE(eventually([&] { return read_file(dir / "out") == c.seen; }));
    EXPECT_TRUE(eventually([&] { return sleeps_in(child.pid, "pipe_read"); }));
    ASSERT_EQ(write(writer, c.rest.data(), c.rest.size()),
              static_cast<ssize_t>(c.rest.size()));
    close(writer);
    // To the end of the screen.
    std::string screen = read_until(child.stdout_fd, std::string(1, '\0'));
    EXPECT_EQ(wait_at_most(child.pid, 10), c.status);
    close(child.stdout_fd);
    close(child.stderr_fd);
    EXPECT_EQ(screen, c.screen);
    EXPECT_TRUE(read_file(dir / "out") == c.bytes);
  }
}

// An empty listing is one block of no bytes, shown by its mark, from a
// file and from a pipe alike.
TEST(Buffered, AnEmptyListingShowsOneMark) {
  TempDir dir;
  write_file(dir / "in", "");
  RunResult r = run(packhex(), dir, {"--buffered", "in", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(after_announcement(r.screen), "T");
  EXPECT_EQ(read_file(dir / "out"), "");
  r = run_piped(packhex(), dir, "in", {"--buffered"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(after_announcement(r.screen), "T");
  EXPECT_EQ(read_file(dir / "piped"), "");
}

TEST(Buffered, ATerminalAndAProcFileAsTheInput) {
  TempDir dir;
  RunOptions options = in_folder(dir.path());
  options.errors_to_screen = true;
  TerminalChild child = start_on_terminal(
      dumphex().exe, {"-q", "--buffered", "/dev/stdin", "out"}, options);
  const std::string first(32, 'a'), second = "bc";
  for (const std::string &keys : {first + "\n", second + "\n"}) {
    ASSERT_EQ(write(child.terminal, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
    if (keys.size() < 32) break; // a short record waits for the end
    EXPECT_TRUE(eventually([&] {
      return file_exists(dir / "out") && read_file(dir / "out").size() == 100;
    }));
  }
  ASSERT_EQ(write(child.terminal, "\x04", 1), 1);
  RunResult r = finish_on_terminal(child);
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(read_file(dir / "out") ==
              reference_dump(first + "\n" + second + "\n"));

  RunResult unbuffered =
      run(dumphex(), dir, {"-q", "/proc/version", "unbuffered"});
  RunResult buffered =
      run(dumphex(), dir, {"-q", "--buffered", "/proc/version", "out"});
  EXPECT_EQ(unbuffered.status, 0);
  EXPECT_EQ(buffered.status, 0);
  EXPECT_FALSE(read_file(dir / "out").empty());
  EXPECT_TRUE(read_file(dir / "out") == read_file(dir / "unbuffered"));
}

} // namespace
