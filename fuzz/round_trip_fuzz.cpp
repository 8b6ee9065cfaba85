// Fuzz target: dumphex's conversion, then packhex's over its listing, give
// back the bytes padded with zeros to a multiple of 16.
#include "exit_status.h"
#include "fuzz_files.h"
#include "listing_loop.h"
#include "record_dump.h"

#include <cstdio>
#include <cstdlib>

namespace {

int convert(Conversion conversion, const std::string &in,
            const std::string &out) {
  Run run;
  run.console.fd = null_screen();
  run.console.errors_fd = null_screen();

  try {
    return conversion(run, {in, out});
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
  int status = convert(dump_records, bin, hex);
  if (size > static_cast<std::size_t>(kMaxRecordCount) * kRecordLength) {
    if (status != static_cast<int>(ErrorCode::overflow)) std::abort();
    return 0;
  }
  if (status != kExitSuccess) std::abort();
  std::size_t records = (size + kRecordLength - 1) / kRecordLength;
  if (get_file(hex).size() != records * 50) std::abort();
  if (convert(pack_listing, hex, back) != kExitSuccess) std::abort();
  std::string expected(reinterpret_cast<const char *>(data), size);
  expected.resize(records * kRecordLength, '\0');
  if (get_file(back) != expected) std::abort();
  return 0;
}
