// Hostile inputs through the executables, as one table: odd bytes, huge
// lines, many lines, odd names and odd outputs. Each run ends in its defined
// screen, files and status, within a memory bound set by its longest line.
#include "listing_model.h"
#include "measured_run.h"
#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Peak RSS may be at most kLineFactor times the longest input line plus
// kFixedBytes. packhex holds the line and the bytes pending from it, and a
// growing string briefly holds its old and new buffer: 2 covers them all
// (measured: 21 MiB for a 10 MiB data line).
// The sanitizer runtimes add shadow memory, redzones and a quarantine of
// freed blocks (measured: 48 MiB for the same line).
#ifdef HEXPAIR_SANITIZED
constexpr long kLineFactor = 5;
constexpr long kFixedBytes = 32L << 20;
#else
constexpr long kLineFactor = 2;
constexpr long kFixedBytes = 8L << 20;
#endif

constexpr std::size_t kMiB = 1 << 20;

struct Expected {
  std::vector<std::string> args; // relative to the run's folder
  int status = 0;
  std::string screen_tail;  // everything after "Трансляция\n"
  std::string output;       // the file to check, relative; empty: none
  std::string output_bytes; // its expected bytes
  std::size_t longest_line = 0;
  std::string kept; // a file that must stay as it was
};

// Expected bytes wait in files beside the run, to keep the test small.
const std::string kExpectedOutput = "expected-output";
const std::string kKeptCopy = "kept-copy";

struct HostileCase {
  const char *name;
  const char *exe;
  std::function<Expected(const TempDir &)> prepare;
};

// k progress marks from column 1, with the console's line feed after 80.
std::string marks(std::size_t k) {
  std::string s;
  for (std::size_t i = 1; i <= k; ++i)
    s += i % 80 == 0 ? "T\n" : "T";
  return s;
}

std::size_t longest_line(const std::string &bytes) {
  std::size_t longest = 0, run = 0;
  for (char c : bytes) {
    run = (c == '\r' || c == '\n') ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// packhex over a listing in "in", into "out"; outcome from the model.
Expected listing_case(const TempDir &dir, const std::string &listing) {
  write_file(dir / "in", listing);
  ListingOutcome m = model_listing(listing);
  std::string tail = marks(m.blocks);
  if (m.status == 1)
    tail += invalid_input_message(static_cast<long long>(m.bad_line));
  return {{"in", "out"},         m.status, tail, "out", m.written,
          longest_line(listing), "in"};
}

// A refused output: the listing "41" is read, nothing is written.
Expected refused_output(const TempDir &dir, const std::string &out, int code,
                        int position) {
  write_file(dir / "in", "41\r\n");
  return {{"in", out}, code, error_report_text(code, position), "", "",
          4,           "in"};
}

Expected dump_case(const TempDir &dir, const std::string &in,
                   const std::string &out) {
  std::string bytes = random_bytes(100, 21);
  write_file(dir / in, bytes);
  return {{in, out}, 0, "", out, reference_dump(bytes), 0, in};
}

Expected dump_refused(const TempDir &dir, const std::string &out, int code,
                      int position) {
  std::string bytes = random_bytes(40, 22);
  write_file(dir / "in", bytes);
  return {{"in", out}, code, error_report_text(code, position), "", "",
          0,           "in"};
}

// A path of nested folders, 4,000 characters in all with the file name.
std::string deep_name(const TempDir &dir) {
  std::string path;
  while (path.size() + 200 < 4000) {
    path += std::string(199, 'd');
    mkdir((dir / path).c_str(), 0755);
    path += '/';
  }
  return path + std::string(4000 - path.size(), 'f');
}

const char *const D = HEXPAIR_DUMPHEX;
const char *const P = HEXPAIR_PACKHEX;

const std::vector<HostileCase> kCases = {
    {"arbitrary bytes with NUL and 80h-FFh as a listing", P,
     [](const TempDir &d) {
       return listing_case(d, random_bytes(64 << 10, 11));
     }},
    {"NUL and control bytes separate tokens, high bytes sit in a comment", P,
     [](const TempDir &d) {
       return listing_case(d, std::string("; \x80\xff\xfe\r\n41\0"
                                          "42\x01\x1f"
                                          "43\x7f\r\n",
                                          17));
     }},
    {"a token with bytes C0h 80h is invalid input", P,
     [](const TempDir &d) { return listing_case(d, "41\r\n\xc0\x80 42\r\n"); }},
    {"one data line of 10 MiB", P,
     [](const TempDir &d) {
       std::string line;
       for (std::size_t i = 0; i < 10 * kMiB / 3; ++i)
         line += "41 ";
       return listing_case(d, line);
     }},
    {"one comment line of 10 MiB", P,
     [](const TempDir &d) {
       return listing_case(d, ";" + std::string(10 * kMiB - 1, 'x') + "\r\n");
     }},
    {"a million short lines", P,
     [](const TempDir &d) {
       std::string listing;
       for (int i = 0; i < 1000000; ++i)
         listing += "7\n";
       return listing_case(d, listing);
     }},
    {"a token of 100,000 zeros then 41", P,
     [](const TempDir &d) {
       return listing_case(d, std::string(100000, '0') + "41\r\n");
     }},
    {"CR line ends only", P,
     [](const TempDir &d) {
       return listing_case(d, reference_dump(random_bytes(640, 31), {"\r"}));
     }},
    {"LF line ends only", P,
     [](const TempDir &d) {
       return listing_case(d, reference_dump(random_bytes(640, 31), {"\n"}));
     }},
    {"mixed line ends", P,
     [](const TempDir &d) {
       return listing_case(d, reference_dump(random_bytes(640, 31),
                                             {"\r", "\n", "\r\n", "\r\n\n"}));
     }},
    {"an input name of 4,000 characters", D,
     [](const TempDir &d) { return dump_case(d, deep_name(d), "out"); }},
    {"an output name of 4,000 characters in one piece", P,
     [](const TempDir &d) {
       return refused_output(d, std::string(4000, 'n'), 51, 220);
     }},
    {"names in UTF-8", D,
     [](const TempDir &d) { return dump_case(d, "вход.com", "выход.hex"); }},
    {"names with bytes outside UTF-8", D,
     [](const TempDir &d) {
       return dump_case(d, "\xff\xfe.com", "\xc0\x80.hex");
     }},
    {"dumphex into a folder", D,
     [](const TempDir &d) {
       mkdir((d / "folder").c_str(), 0755);
       return dump_refused(d, "folder", 75, 140);
     }},
    {"packhex into a folder", P,
     [](const TempDir &d) {
       mkdir((d / "folder").c_str(), 0755);
       return refused_output(d, "folder", 75, 220);
     }},
    {"dumphex into a FIFO with no reader", D,
     [](const TempDir &d) {
       mkfifo((d / "fifo").c_str(), 0644);
       return dump_refused(d, "fifo", 71, 140);
     }},
    {"packhex into a FIFO with no reader", P,
     [](const TempDir &d) {
       mkfifo((d / "fifo").c_str(), 0644);
       return refused_output(d, "fifo", 71, 220);
     }},
    {"dumphex into /dev/null", D,
     [](const TempDir &d) {
       Expected e = dump_case(d, "in", "/dev/null");
       e.output.clear();
       return e;
     }},
    {"packhex into /dev/null", P,
     [](const TempDir &d) {
       Expected e = listing_case(d, "41 42\r\n");
       e.args[1] = "/dev/null";
       e.output.clear();
       return e;
     }},
    {"dumphex into /dev/full", D,
     [](const TempDir &d) { return dump_refused(d, "/dev/full", 61, 160); }},
    {"packhex into /dev/full", P,
     [](const TempDir &d) { return refused_output(d, "/dev/full", 61, 250); }},
    {"dumphex onto its input through a symbolic link", D,
     [](const TempDir &d) {
       Expected e = dump_refused(d, "link", 75, 140);
       EXPECT_EQ(symlink("in", (d / "link").c_str()), 0);
       return e;
     }},
    {"packhex onto its input through a symbolic link", P,
     [](const TempDir &d) {
       Expected e = refused_output(d, "link", 75, 220);
       EXPECT_EQ(symlink("in", (d / "link").c_str()), 0);
       return e;
     }},
};

// The expectations of a case, with its big strings moved into files.
Expected prepared(const HostileCase &c, const TempDir &dir) {
  Expected e = c.prepare(dir);
  write_file(dir / kExpectedOutput, e.output_bytes);
  e.output_bytes = std::string();
  if (!e.kept.empty()) write_file(dir / kKeptCopy, read_file(dir / e.kept));
  return e;
}

TEST(HostileInputs, EachEndsInItsDefinedOutcome) {
  Launcher launcher; // forked while this test is still small
  for (const HostileCase &c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Expected e = prepared(c, dir);
    MeasuredRun run = launcher.run(c.exe, e.args, dir.path());
    EXPECT_EQ(run.result.status, e.status);
    std::string tail = after_announcement(run.result.screen);
    if (tail.size() < 4096) {
      EXPECT_EQ(tail, e.screen_tail);
    } else { // a long row of marks: compare without printing it all
      EXPECT_TRUE(tail == e.screen_tail) << tail.size() << " bytes of screen";
    }
    if (!e.output.empty()) {
      std::string out = read_file(dir / e.output);
      std::string expected = read_file(dir / kExpectedOutput);
      EXPECT_EQ(out.size(), expected.size());
      EXPECT_TRUE(out == expected);
    }
    if (!e.kept.empty()) {
      EXPECT_TRUE(read_file(dir / e.kept) == read_file(dir / kKeptCopy));
    }
    long bound = kLineFactor * static_cast<long>(e.longest_line) + kFixedBytes;
    EXPECT_LE(run.peak_rss_bytes, bound) << "longest line " << e.longest_line;
    std::printf("%-70s peak %6ld KiB, bound %6ld KiB\n", c.name,
                run.peak_rss_bytes >> 10, bound >> 10);
  }
}

} // namespace
