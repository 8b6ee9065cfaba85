// Fuzz target: dumphex's conversion, then packhex's over its listing, give
// back the bytes padded with zeros to a multiple of 16; with --exact and
// --addresses, and the addresses checked, the bytes themselves.
#include "exit_status.h"
#include "fuzz_files.h"
#include "listing_loop.h"
#include "record_dump.h"
#include "stop.h"

#include <cstdio>
#include <cstdlib>

namespace {

template <typename Settings>
int convert(Conversion<Settings> conversion, const Settings &settings,
            const std::string &in, const std::string &out) {
  Run run;
  run.console.fd = null_screen();
  run.console.errors_fd = null_screen();
  try {
    return conversion(run, settings, {in, out});
  } catch (const Stop &stop) {
    return static_cast<int>(stop.code);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  static const std::string bin = scratch_path("bin");
  static const std::string hex = scratch_path("hex");
  static const std::string back = scratch_path("back");
  put_file(bin, data, size);
  std::string bytes(reinterpret_cast<const char *>(data), size);

  if (convert(dump_records, DumpSettings{}, bin, hex) != kExitSuccess)
    std::abort();
  std::size_t records = (size + kRecordLength - 1) / kRecordLength;
  if (get_file(hex).size() != records * 50) std::abort();
  if (convert(pack_listing, PackSettings{}, hex, back) != kExitSuccess)
    std::abort();
  std::string padded = bytes;
  padded.resize(records * kRecordLength, '\0');
  if (get_file(back) != padded) std::abort();

  // The origin from the first bytes, so that labels of every length come.
  std::uint64_t origin = 0;
  for (std::size_t i = 0; i < size && i < 8; ++i)
    origin = origin << 8 | data[i];
  const DumpSettings dump{.exact = true, .addresses = true, .origin = origin};
  const PackSettings pack{.check_addresses = true, .origin = origin};
  if (convert(dump_records, dump, bin, hex) != kExitSuccess) std::abort();
  if (convert(pack_listing, pack, hex, back) != kExitSuccess) std::abort();
  if (get_file(back) != bytes) std::abort();
  return 0;
}
