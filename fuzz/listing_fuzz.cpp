// Fuzz target: packhex's conversion over arbitrary listing bytes. Whatever
// the bytes, the run ends in a defined outcome and writes what the model says.
#include "fuzz_files.h"
#include "listing_loop.h"
#include "listing_model.h"
#include "stop.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  static const std::string in = scratch_path("listing");
  static const std::string out = scratch_path("packed");
  put_file(in, data, size);
  int status = -1;
  {
    Run run;
    run.console.fd = null_screen();
    run.console.errors_fd = null_screen();

    try {
      status = pack_listing(run, PackSettings{}, {in, out});
    } catch (const Stop &stop) {
      // A regular file in a scratch folder gives no file failure.
      std::fprintf(stderr, "stop %d at %d\n", static_cast<int>(stop.code),
                   static_cast<int>(stop.position));
      std::abort();
    }
  }
  ListingOutcome expected = model_listing(
      std::string_view(reinterpret_cast<const char *>(data), size));
  if (status != expected.status) std::abort();
  if (get_file(out) != expected.written) std::abort();
  return 0;
}
