// Fuzz target: packhex's conversion over arbitrary listing bytes. Whatever
// the bytes, the run ends in a defined outcome and writes what the model
// says, with --check-addresses too; every way through dump-shaped lines
// takes the same lines and gives for each what the model and take_lines
// give; every fast way of every list (those of AVX2 too), given the bytes
// as a chunk and their first line alone, takes whole lines with the rule's
// bytes; and --buffered, over the bytes repeated past two of its chunks,
// gives what a run a record at a time gives, with and without the check.
#include "cpu_check.h"
#include "dump_shaped_line.h"
#include "fast_ways.h"
#include "fuzz_files.h"
#include "line_end_search.h"
#include "listing_line.h"
#include "listing_loop.h"
#include "listing_model.h"
#include "stop.h"
#include "take_lines.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The span of `length` bytes at `at`, copied to memory of exactly its size,
// so that the sanitizer sees any read past it; the bytes of every way that
// takes it, all equal, or none when none does.
std::optional<std::string> shaped_bytes(const std::uint8_t *at,
                                        std::size_t length) {
  auto span = std::make_unique<char[]>(length);
  std::memcpy(span.get(), at, length);
  const std::string_view text(span.get(), length);
  std::optional<std::string> taken;
  long (*ways[])(std::string_view, char *) = {
      dump_shaped_bytes,
      dump_shaped_bytes_by_table,
#ifdef __SSE2__
      has_ssse3() ? dump_shaped_bytes_ssse3 : dump_shaped_bytes_by_table,
#endif
  };
  for (std::size_t w = 0; w < std::size(ways); ++w) {
    auto room = std::make_unique<char[]>(dump_shaped_room(length));
    long count = ways[w](text, room.get());
    std::optional<std::string> bytes;
    if (count != kNotTaken)
      bytes.emplace(room.get(), static_cast<std::size_t>(count));
    if (w > 0 && bytes != taken) std::abort(); // the ways disagree
    taken = bytes;
  }
  return taken;
}

// Each line of the listing (as the reader cuts them, at CR, LF and the end
// mark) that the fast way takes: its bytes as the model and the line
// conversion have them. Each line is also tried as long as the line before,
// as a caller may: a span so taken holds no line end.
void check_dump_shaped_lines(const std::uint8_t *data, std::size_t size) {
  std::size_t at = 0, before = 0;
  while (at <= size) {
    std::size_t end = find_line_end(data, at, size);
    if (before <= size - at) {
      if (std::optional<std::string> guessed = shaped_bytes(data + at, before))
        for (std::size_t i = at; i < at + before; ++i)
          if (ends_line(data[i])) std::abort(); // taken across a line end
    }
    const std::string line(reinterpret_cast<const char *>(data + at), end - at);
    if (std::optional<std::string> bytes = shaped_bytes(data + at, end - at)) {
      PendingBytes pending;
      if (take_lines({line, true}, pending, 1, {}).fault) std::abort();
      if (pending_view(pending) != *bytes) std::abort();
      if (model_listing(line + "\n", a_line_alone()).written != *bytes)
        std::abort();
    }
    before = end - at;
    at = end + 1;
  }
}

// What a fast way took from the start of `text`, held to the rule: whole
// lines, each valid and begun with fewer than `most` bytes written, their
// count and their bytes.
void check_taken(std::string_view text, bool alone, const Taken &taken,
                 const char *out, std::size_t most) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
  std::string expected;
  std::size_t at = 0, lines = 0;
  while (at < taken.characters) {
    std::size_t end =
        alone ? text.size() : find_line_end(bytes, at, text.size());
    std::size_t next = end;
    if (!alone) {
      if (end == text.size() || bytes[end] == kEndMark) std::abort();
      next = end + 1 +
             (bytes[end] == '\r' && end + 1 < text.size() &&
              bytes[end + 1] == '\n');
    }
    if (next > taken.characters || expected.size() >= most) std::abort();
    PendingBytes pending;
    if (line_bytes_by_rule(text.substr(at, end - at), pending)) std::abort();
    expected += pending_view(pending);
    ++lines;
    at = next;
  }
  if (lines != taken.lines || expected != std::string_view(out, taken.bytes))
    std::abort();
}

// Every fast way of every list on the bytes as a chunk's text (all of them
// but a last CR), and on their first line alone, with labels judged and
// free, each in memory of exactly its size (and the last CR after the
// text), as take_lines gives them: a whole first line that the way may
// begin with. `most` comes from the
// first byte, so that blocks fill.
void check_fast_ways(const std::uint8_t *data, std::size_t size) {
  std::size_t n = size > 0 && data[size - 1] == '\r' ? size - 1 : size;
  const std::size_t most = size > 0 ? 1 + data[0] % 40 : 1;
  const std::size_t first = find_line_end(data, 0, n);
  for (std::span<const FastWay> ways :
       {fast_ways_before_avx2(), fast_ways_avx2()})
    for (bool alone : {false, true}) {
      const std::size_t length = alone ? first : n;
      if (length == 0) continue;
      // A chunk's text may end with a lone CR whose next byte, a CR, the
      // chunk holds: that byte is in memory, as it is in the chunk.
      const std::size_t held = alone ? length : size;
      auto text = std::make_unique<char[]>(held);
      std::memcpy(text.get(), data, held);
      for (bool labels_free : {false, true}) {
        const Lines lines{{text.get(), length}, alone, labels_free};
        if (next_line_start(lines, first) == kNoNextLine) continue;
        for (const FastWay &way : ways) {
          if (!may_begin(way, data[0])) continue;
          auto out = std::make_unique<char[]>(way_room(length));
          Taken taken = way.take(lines, first, out.get(), most);
          check_taken(lines.text, alone, taken, out.get(), most);
        }
      }
    }
}

// The run makes its output anew: over an existing one a failed run would
// leave what that held.
int pack_file(const PackSettings &settings, const std::string &in,
              const std::string &out) {
  unlink(out.c_str());
  Run run;
  run.console.fd = null_screen();
  run.console.errors_fd = null_screen();
  try {
    return pack_listing(run, settings, {in, out, {}});
  } catch (const Stop &stop) {
    // A regular file in a scratch folder gives no file failure.
    std::fprintf(stderr, "stop %d at %d\n", static_cast<int>(stop.code),
                 static_cast<int>(stop.position));
    std::abort();
  }
}

// The listing repeated until it is longer than two chunks of --buffered,
// so that its lines cross their borders and its blocks fill: the same
// status, and the same bytes, or on invalid input bytes of which the
// unbuffered run's are a prefix or which are a prefix of them.
void check_buffered(const std::uint8_t *data, std::size_t size) {
  static const std::string in = scratch_path("long");
  static const std::string unbuffered = scratch_path("long.unbuffered");
  static const std::string buffered = scratch_path("long.buffered");
  if (size == 0) return;
  std::string listing;
  while (listing.size() <= 2 * kBufferedPack.chunk + 1)
    listing.append(reinterpret_cast<const char *>(data), size);
  put_file(in, reinterpret_cast<const std::uint8_t *>(listing.data()),
           listing.size());
  for (bool check : {false, true}) {
    int status = pack_file({.check_addresses = check}, in, unbuffered);
    if (pack_file({.check_addresses = check, .buffered = true}, in, buffered) !=
        status)
      std::abort();
    std::string a = get_file(unbuffered), b = get_file(buffered);
    if (status == 0 ? a != b : !a.starts_with(b) && !b.starts_with(a))
      std::abort();
  }
}

// Whether every address label of the listing is below 1 MiB, so that the
// gaps it may leave are quick to fill.
bool labels_are_small(std::string_view listing) {
  for (std::size_t at = listing.find('/'); at != std::string_view::npos;
       at = listing.find('/', at + 1)) {
    std::size_t end =
        listing.find_first_not_of("0123456789abcdefABCDEF", at + 1);
    std::string_view label = listing.substr(at + 1, end - at - 1);
    while (label.starts_with('0'))
      label.remove_prefix(1);
    if (label.size() > 5) return false;
  }
  return true;
}

// With --check-addresses: from an origin that the input's first bytes
// give, so that its labels may fit; from the first label; and with --fill,
// where the gaps are small: what the model says.
void check_addresses(const std::uint8_t *data, std::size_t size) {
  static const std::string in = scratch_path("listing");
  static const std::string out = scratch_path("checked");
  const std::string_view listing(reinterpret_cast<const char *>(data), size);
  const std::uint64_t from_input = size > 0 && data[0] < 0x20 ? data[0] : 0;
  struct Variant {
    std::optional<std::uint64_t> origin;
    std::optional<unsigned char> fill;
  };
  std::vector<Variant> variants = {{from_input, {}}, {{}, {}}};
  if (labels_are_small(listing)) variants.push_back({from_input, 0xEE});
  for (const Variant &v : variants) {
    int status = pack_file(
        {.check_addresses = true, .origin = v.origin, .fill = v.fill}, in, out);
    ListingOutcome expected = model_listing(listing, {true, v.origin, v.fill});
    if (status != expected.status) std::abort();
    if (get_file(out) != expected.written) std::abort();
  }
}

// The input as another tool lists it, made here as that tool would: xxd
// with groups of `group` bytes, hexdump -C with its length line, or plain
// pairs of `width` a line.
std::string as_form(Dialect d, std::string_view bytes, std::size_t group) {
  std::string listing;
  char piece[32];
  const std::size_t width = d == Dialect::plain ? 30 : 16;
  for (std::size_t at = 0; at < bytes.size(); at += width) {
    if (d == Dialect::xxd) {
      std::snprintf(piece, sizeof piece, "%08zx: ", at);
    } else if (d == Dialect::hexdump) {
      std::snprintf(piece, sizeof piece, "%08zx  ", at);
    } else {
      piece[0] = '\0';
    }
    listing += piece;
    for (std::size_t i = at; i < at + width && i < bytes.size(); ++i) {
      std::snprintf(piece, sizeof piece, "%02x",
                    static_cast<unsigned char>(bytes[i]));
      listing += piece;
      if (d != Dialect::plain && (i - at + 1) % group == 0) listing += ' ';
    }
    if (d == Dialect::xxd) listing += "  text 41 42";
    if (d == Dialect::hexdump) listing += " |text|";
    listing += '\n';
  }
  if (d == Dialect::hexdump) {
    std::snprintf(piece, sizeof piece, "%08zx\n", bytes.size());
    listing += piece;
  }
  return listing;
}

// Other tools' listings: any bytes read in each form end in a defined
// outcome, the same with --buffered; the input listed in each form gives
// itself back.
void check_other_forms(const std::uint8_t *data, std::size_t size) {
  static const std::string in = scratch_path("listing");
  static const std::string form = scratch_path("form");
  static const std::string out = scratch_path("from_form");
  static const std::string buffered = scratch_path("from_form.buffered");
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  for (Dialect d : {Dialect::xxd, Dialect::plain, Dialect::hexdump}) {
    int status = pack_file({.dialect = d}, in, out);
    if (status != 0 && status != 1) std::abort();
    if (pack_file({.buffered = true, .dialect = d}, in, buffered) != status)
      std::abort();
    if (status == 0 && get_file(out) != get_file(buffered)) std::abort();
    const std::string listing =
        as_form(d, bytes, size > 0 ? data[0] % 4 + 1 : 2);
    put_file(form, reinterpret_cast<const std::uint8_t *>(listing.data()),
             listing.size());
    if (pack_file({.dialect = d}, form, out) != 0) std::abort();
    if (get_file(out) != bytes) std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  static const std::string in = scratch_path("listing");
  static const std::string out = scratch_path("packed");
  put_file(in, data, size);
  int status = pack_file({}, in, out);
  ListingOutcome expected = model_listing(
      std::string_view(reinterpret_cast<const char *>(data), size));
  if (status != expected.status) std::abort();
  if (get_file(out) != expected.written) std::abort();
  check_addresses(data, size);
  check_other_forms(data, size);
  check_dump_shaped_lines(data, size);
  check_fast_ways(data, size);
  check_buffered(data, size);
  return 0;
}
