// Fuzz target: dumphex's conversion, then packhex's over its listing, give
// back the bytes padded with zeros to a multiple of 16; with --exact and
// --addresses, and the addresses checked, the bytes themselves; and a part
// of them, dumped with LF line ends and the text, packed with that text as
// it stands, the part; the bytes with --anchored line ends; and --diff of
// them against bytes changed from them, whose listing patched onto the old
// bytes gives them back. Each conversion is made again with --buffered,
// which must give the same file.
#include "dump_loop.h"
#include "exit_status.h"
#include "fuzz_files.h"
#include "listing_loop.h"
#include "stop.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

template <typename Settings>
int convert(Conversion<Settings> conversion, const Settings &settings,
            const std::string &in, const std::string &out,
            const std::string &other = {}) {
  Run run;
  run.console.fd = null_screen();
  run.console.errors_fd = null_screen();
  try {
    return conversion(run, settings, {in, out, other});
  } catch (const Stop &stop) {
    return static_cast<int>(stop.code);
  }
}

// The dump of bin into hex, and the same with --buffered; its status.
int dump_both(DumpSettings settings, const std::string &bin,
              const std::string &hex, const std::string &old = {}) {
  static const std::string buffered = scratch_path("hex.buffered");
  int status = convert(dump_listing, settings, bin, hex, old);
  settings.buffered = true;
  if (convert(dump_listing, settings, bin, buffered, old) != status)
    std::abort();
  if (get_file(buffered) != get_file(hex)) std::abort();
  return status;
}

// The same for the pack of hex into back.
int pack_both(PackSettings settings, const std::string &hex,
              const std::string &back) {
  static const std::string buffered = scratch_path("back.buffered");
  int status = convert(pack_listing, settings, hex, back);
  settings.buffered = true;
  if (convert(pack_listing, settings, hex, buffered) != status) std::abort();
  if (get_file(buffered) != get_file(back)) std::abort();
  return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  static const std::string bin = scratch_path("bin");
  static const std::string hex = scratch_path("hex");
  static const std::string back = scratch_path("back");
  put_file(bin, data, size);
  std::string bytes(reinterpret_cast<const char *>(data), size);

  if (dump_both(DumpSettings{}, bin, hex) != kExitSuccess) std::abort();
  std::size_t records = (size + kRecordLength - 1) / kRecordLength;
  if (get_file(hex).size() != records * 50) std::abort();
  if (pack_both(PackSettings{}, hex, back) != kExitSuccess) std::abort();
  std::string padded = bytes;
  padded.resize(records * kRecordLength, '\0');
  if (get_file(back) != padded) std::abort();

  // The origin from the first bytes, so that labels of every length come.
  std::uint64_t origin = 0;
  for (std::size_t i = 0; i < size && i < 8; ++i)
    origin = origin << 8 | data[i];
  const DumpSettings dump{.exact = true, .addresses = true, .origin = origin};
  const PackSettings pack{.check_addresses = true, .origin = origin};
  if (dump_both(dump, bin, hex) != kExitSuccess) std::abort();
  if (pack_both(pack, hex, back) != kExitSuccess) std::abort();
  if (get_file(back) != bytes) std::abort();

  // The part from the next two bytes: a skip of up to 255 (past the end
  // too), and a length of up to 796, or none. Its addresses are offsets.
  const std::uint64_t skip = size > 8 ? data[8] : 0;
  std::optional<std::uint64_t> length;
  if (size > 9 && data[9] < 200) length = data[9] * 4u;
  const DumpSettings part{.exact = true,
                          .addresses = true,
                          .ascii = true,
                          .lf = true,
                          .skip = skip,
                          .length = length};
  if (dump_both(part, bin, hex) != kExitSuccess) std::abort();
  // The text stands in the column after 16 tokens, and packs as a comment
  // after the bytes.
  const std::string listing = get_file(hex);
  for (std::size_t at = 0, end; at < listing.size(); at = end + 1) {
    end = listing.find('\n', at);
    std::string_view line(listing.data() + at, end - at);
    std::size_t text = line.find(';');
    if (text != std::string_view::npos &&
        line.find(": ") + 2 + 3 * kRecordLength != text)
      std::abort();
  }
  const PackSettings checked{.check_addresses = true, .origin = skip};
  if (pack_both(checked, hex, back) != kExitSuccess) std::abort();
  const std::size_t first = skip < size ? skip : size;
  if (get_file(back) != bytes.substr(first, length.value_or(size)))
    std::abort();

  // Line ends chosen by the bytes, the same at either pace; the listing
  // packs back to the bytes.
  if (dump_both({.exact = true, .anchored = true}, bin, hex) != kExitSuccess)
    std::abort();
  if (pack_both(PackSettings{}, hex, back) != kExitSuccess) std::abort();
  if (get_file(back) != bytes) std::abort();

  // An old file of the bytes with every seventh changed and as long as the
  // tenth byte says (shorter, as long, or longer): the lines that differ,
  // patched onto it, make it the bytes where they are not shorter.
  static const std::string old = scratch_path("old");
  std::string old_bytes = bytes;
  for (std::size_t i = 3; i < old_bytes.size(); i += 7)
    old_bytes[i] = static_cast<char>(old_bytes[i] ^ 0x5A);
  if (size > 10) old_bytes.resize(size * data[10] / 128, '\x11');
  put_file(old, reinterpret_cast<const std::uint8_t *>(old_bytes.data()),
           old_bytes.size());
  std::string_view old_name = old;
  const DumpSettings diff{
      .exact = true, .addresses = true, .origin = origin, .diff = old_name};
  if (dump_both(diff, bin, hex, old) != kExitSuccess) std::abort();
  const PackSettings patch{
      .check_addresses = true, .origin = origin, .patch = true};
  static const std::string patched = scratch_path("patched");
  put_file(patched, reinterpret_cast<const std::uint8_t *>(old_bytes.data()),
           old_bytes.size());
  if (convert(pack_listing, patch, hex, patched) != kExitSuccess) std::abort();
  std::string got = get_file(patched);
  if (old_bytes.size() <= size ? got != bytes : got.substr(0, size) != bytes)
    std::abort();
  return 0;
}
