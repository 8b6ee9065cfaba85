// Times the conversions alone, in memory, each way against the code that
// takes a line at a time: dumphex's lines of 16 MiB of records,
// without and with address labels, and packhex's lines of a 100 MiB dump
// listing (2,097,152 lines of 48 characters and CR LF), split at their
// line ends or found by a guess of their length, and taken by take_lines
// a chunk at a time with each list of fast ways. Pieces as a buffered run
// would have them: 64 KiB of records, 64 KiB of bytes pending.
//   kernel_speed [ROUNDS]   (run pinned: taskset -c N)
#include "cpu_check.h"
#include "dump_lines.h"
#include "dump_lines_avx2.h"
#include "dump_shaped_line.h"
#include "fast_ways.h"
#include "hex_tokens.h"
#include "line_end_search.h"
#include "line_label.h"
#include "listing_line.h"
#include "take_lines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kDumpBytes = std::size_t{16} << 20;
constexpr std::size_t kPieceRecords = 65536 / kRecordLength;
constexpr std::size_t kLineLength = kTokenRunLength + 2; // CR LF
constexpr std::size_t kListingLines = 2097152;
constexpr std::size_t kBlock = 65536;

std::vector<unsigned char> random_bytes(std::size_t n) {
  std::mt19937_64 random(29);
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; i += 8) {
    std::uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, n - i));
  }
  return bytes;
}

// The best of `rounds` runs of f, in seconds; f's result keeps its work.
template <typename F> double best_of(int rounds, F f, std::size_t &check) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    check += f();
    std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void report(const char *what, double seconds, std::size_t in, std::size_t out) {
  std::printf("%-44s %8.2f ms  in %6.2f GB/s  out %6.2f GB/s\n", what,
              seconds * 1e3, static_cast<double>(in) / seconds / 1e9,
              static_cast<double>(out) / seconds / 1e9);
}

// The dump of every piece of records into one piece of lines.
using Tokens = void (*)(const unsigned char *, std::size_t, char *,
                        std::size_t);

std::size_t dump_with(Tokens put, const std::vector<unsigned char> &input,
                      std::vector<char> &lines) {
  std::size_t sum = 0;
  for (std::size_t at = 0; at < input.size(); at += 65536) {
    put(input.data() + at, kPieceRecords, lines.data(), kLineLength);
    for (std::size_t r = 0; r < kPieceRecords; ++r)
      std::memcpy(lines.data() + r * kLineLength + kTokenRunLength, "\r\n", 2);
    sum += static_cast<unsigned char>(lines[at % lines.size()]);
  }
  return sum;
}

// With --addresses: each line's label, then its tokens, a record a call:
// the lines' stride changes where the labels grow longer.
using Label = std::size_t (*)(std::uint64_t, std::size_t, char *);

std::size_t dump_labelled(Label label, const std::vector<unsigned char> &input,
                          std::vector<char> &lines) {
  std::size_t sum = 0;
  std::uint64_t address = 0;
  for (std::size_t at = 0; at < input.size(); at += 65536) {
    char *to = lines.data();
    for (std::size_t r = 0; r < kPieceRecords; ++r, address += 16) {
      to += label(address, kShortestLabelDigits, to);
      put_record_tokens(input.data() + at + r * kRecordLength, 1, to,
                        kTokenRunLength);
      to += kTokenRunLength;
      *to++ = '\r';
      *to++ = '\n';
    }
    sum += static_cast<unsigned char>(lines[at % lines.size()]);
  }
  return sum;
}

// A line at a time: each line built by put_short_line in place.
std::size_t dump_by_line(const std::vector<unsigned char> &input,
                         std::vector<char> &lines) {
  std::size_t sum = 0;
  const LineShape shape{false, false, "\r\n"};
  for (std::size_t at = 0; at < input.size(); at += 65536) {
    for (std::size_t r = 0; r < kPieceRecords; ++r)
      put_short_line(input.data() + at + r * kRecordLength, kRecordLength, 0,
                     shape, lines.data() + r * kLineLength);
    sum += static_cast<unsigned char>(lines[at % lines.size()]);
  }
  return sum;
}

// The pack of the listing: line by line, each line's bytes pending until
// a block is full.
using Shaped = long (*)(std::string_view, char *);

template <typename Take>
std::size_t pack_with(const std::string &listing, Take take) {
  PendingBytes pending;
  grow_pending(pending, kBlock + 4096);
  std::size_t written = 0;
  const auto *bytes = reinterpret_cast<const unsigned char *>(listing.data());
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = find_line_end(bytes, at, listing.size());
    std::string_view line(listing.data() + at, end - at);
    take(line, pending);
    at = end + (listing[end] == '\r' && listing[end + 1] == '\n' ? 2 : 1);
    if (pending.size >= kBlock) {
      written += pending.size;
      pending.size = 0;
    }
  }
  return written + pending.size;
}

std::size_t pack_by_line(const std::string &listing) {
  return pack_with(listing, [](std::string_view line, PendingBytes &pending) {
    if (take_lines({line, true}, pending, kBlock, {}).fault) std::abort();
  });
}

std::size_t pack_shaped(const std::string &listing, Shaped shaped) {
  return pack_with(listing, [shaped](std::string_view line,
                                     PendingBytes &pending) {
    long count = shaped(line, room_for(pending, dump_shaped_room(line.size())));
    if (count < 0) std::abort(); // every line of the listing is taken
    pending.size += static_cast<std::size_t>(count);
  });
}

// The same, each line first tried as long as the one before: where that
// span is taken and a line end follows it, no search for the line end.
std::size_t pack_guessing(const std::string &listing, Shaped shaped) {
  PendingBytes pending;
  grow_pending(pending, kBlock + 4096);
  std::size_t written = 0, guess = 0;
  const auto *bytes = reinterpret_cast<const unsigned char *>(listing.data());
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = at + guess;
    long count = kNotTaken;
    if (end < listing.size() && ends_line(bytes[end]))
      count = shaped({listing.data() + at, guess},
                     room_for(pending, dump_shaped_room(guess)));
    if (count < 0) {
      end = find_line_end(bytes, at, listing.size());
      guess = end - at;
      count = shaped({listing.data() + at, guess},
                     room_for(pending, dump_shaped_room(guess)));
      if (count < 0) std::abort();
    }
    pending.size += static_cast<std::size_t>(count);
    at = end + (listing[end] == '\r' && listing[end + 1] == '\n' ? 2 : 1);
    if (pending.size >= kBlock) {
      written += pending.size;
      pending.size = 0;
    }
  }
  return written + pending.size;
}

// The listing a chunk of 64 KiB at a time, from its first line start to
// its last line end, through the one list of fast ways `ways`, as
// take_lines goes through the processor's: the first way of the list that
// takes the line at each line start.
std::size_t pack_chunks(const std::string &listing,
                        std::span<const FastWay> ways) {
  PendingBytes pending;
  grow_pending(pending, kBlock + 4096);
  std::size_t written = 0;
  for (std::size_t chunk = 0; chunk < listing.size(); chunk += 65536) {
    std::string_view text = std::string_view(listing).substr(chunk, 65536);
    text = text.substr(0, text.rfind('\n') + 1);
    std::size_t at = text.find('\n') + 1;
    if (chunk == 0) at = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    while (at < text.size()) {
      const Lines lines{text.substr(at), false};
      const std::size_t end = find_line_end(bytes + at, 0, text.size() - at);
      char *out = room_for(pending, way_room(lines.text.size()));
      Taken taken;
      for (const FastWay &way : ways)
        if (may_begin(way, bytes[at]) &&
            (taken = way.take(lines, end, out, kBlock - pending.size)).lines >
                0)
          break;
      if (taken.lines == 0) std::abort(); // every line of it is taken
      pending.size += taken.bytes;
      at += taken.characters;
      if (pending.size >= kBlock) {
        written += pending.size;
        pending.size = 0;
      }
    }
  }
  return written + pending.size;
}

// The lines alone: the line-end search and the loop, no conversion.
std::size_t split_only(const std::string &listing) {
  return pack_with(listing, [](std::string_view line, PendingBytes &pending) {
    pending.size += line.size() / 3;
  });
}

} // namespace

int main(int argc, char **argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  std::size_t check = 0;
  // Times f, the best of the rounds, and prints the line of `what`.
  auto timed = [&](const std::string &what, auto f, std::size_t in,
                   std::size_t out) {
    report(what.c_str(), best_of(rounds, f, check), in, out);
  };
#ifdef __SSE2__
  std::printf("SSSE3: %s, AVX2: %s\n", has_ssse3() ? "yes" : "no",
              has_avx2() ? "yes" : "no");
#endif

  const std::vector<unsigned char> input = random_bytes(kDumpBytes);
  const std::size_t dumped = kDumpBytes / kRecordLength * kLineLength;
  std::vector<char> lines(kPieceRecords * kLineLength);
  timed(
      "dumphex, put_short_line a line",
      [&] { return dump_by_line(input, lines); }, kDumpBytes, dumped);
  std::vector<std::pair<const char *, Tokens>> dumps = {
      {"table", put_record_tokens_by_table}};
#ifdef __SSE2__
  dumps.push_back({"SSE2", put_record_tokens_sse2});
  if (has_ssse3()) dumps.push_back({"SSSE3", put_record_tokens_ssse3});
#endif
  for (const auto &way : dumps) {
    Tokens put = way.second;
    timed(
        std::string("dumphex, ") + way.first,
        [&] { return dump_with(put, input, lines); }, kDumpBytes, dumped);
  }

  std::vector<char> labelled(kPieceRecords * kLongestDumpLine + 2);
  std::vector<std::pair<const char *, Label>> labels = {
      {"by digits", put_line_label_by_digits}};
#ifdef __SSE2__
  if (has_ssse3()) labels.push_back({"SSSE3", put_line_label_ssse3});
#endif
  for (const auto &way : labels) {
    Label label = way.second;
    timed(
        std::string("dumphex --addresses, labels ") + way.first,
        [&] { return dump_labelled(label, input, labelled); }, kDumpBytes,
        dumped + kDumpBytes / kRecordLength * 10);
  }
#ifdef __SSE2__
  if (has_avx2())
    for (bool addresses : {false, true}) {
      const LineShape shape{addresses, false, "\r\n"};
      const std::size_t stride = kLineLength + (addresses ? 7 : 0);
      timed(
          std::string("dumphex") + (addresses ? " --addresses" : "") +
              ", AVX2 lines",
          [&] {
            std::size_t sum = 0;
            for (std::size_t at = 0; at < input.size(); at += 65536) {
              put_dump_lines_avx2(input.data() + at, kPieceRecords, 0, 4,
                                  stride, shape, labelled.data());
              sum += static_cast<unsigned char>(labelled[at % 4096]);
            }
            return sum;
          },
          kDumpBytes, kDumpBytes / kRecordLength * stride);
    }
#endif

  // The listing of random records, as dumphex writes it.
  const std::vector<unsigned char> packed =
      random_bytes(kListingLines * kRecordLength);
  std::string listing(kListingLines * kLineLength, ' ');
  for (std::size_t at = 0; at < packed.size(); at += 65536)
    put_dump_lines(packed.data() + at, kPieceRecords, 0, {false, false, "\r\n"},
                   listing.data() + at / kRecordLength * kLineLength);
  const std::size_t size = listing.size(), out = packed.size();
  timed(
      "packhex, lines split, nothing converted",
      [&] { return split_only(listing); }, size, out);
  timed(
      "packhex, take_lines a line alone", [&] { return pack_by_line(listing); },
      size, out);
  std::vector<std::pair<const char *, Shaped>> packs = {
      {"table", dump_shaped_bytes_by_table}};
#ifdef __SSE2__
  if (has_ssse3()) packs.push_back({"SSSE3", dump_shaped_bytes_ssse3});
#endif
  for (const auto &way : packs) {
    Shaped shaped = way.second;
    std::string name = std::string("packhex, dump-shaped, ") + way.first;
    timed(
        name, [&] { return pack_shaped(listing, shaped); }, size, out);
    timed(
        name + ", length guessed",
        [&] { return pack_guessing(listing, shaped); }, size, out);
  }
  timed(
      "packhex, chunks, the ways before AVX2",
      [&] { return pack_chunks(listing, fast_ways_before_avx2()); }, size, out);
  if (!fast_ways_avx2().empty())
    timed(
        "packhex, chunks, the ways of AVX2",
        [&] { return pack_chunks(listing, fast_ways_avx2()); }, size, out);
  std::printf("(check %zu)\n", check);
}
