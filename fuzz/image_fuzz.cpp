// Fuzz target: the readers of Intel HEX and S-records (the first byte
// picks the format, the rest is the text). Whatever the text, the reader
// ends with an image or a fault; read in two pieces cut at a line end it
// gives the same; and a good image, written again by packhex's records
// writer in either format and read back, gives the same bytes at the same
// addresses, the same start and (S-records) the same header.
#include "hex_records.h"
#include "image_records.h"
#include "srec_records.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

enum class Format { ihex, srec };

std::optional<RecordFault> read_whole(Format f, std::string_view text,
                                      MemoryImage &image) {
  return f == Format::ihex ? read_intel_hex(text, image)
                           : read_srec(text, image);
}

// The same text in two pieces, the first up to the line end at `cut`.
std::optional<RecordFault> read_cut(Format f, std::string_view text,
                                    std::size_t cut, MemoryImage &image) {
  const std::size_t end = text.find('\n', cut);
  const std::size_t first = end == text.npos ? text.size() : end + 1;
  if (f == Format::ihex) {
    IntelHexReading r(image);
    if (auto fault = read_intel_hex_lines(r, text.substr(0, first)))
      return fault;
    if (auto fault = read_intel_hex_lines(r, text.substr(first))) return fault;
    return end_intel_hex(r);
  }
  SrecReading r(image);
  if (auto fault = read_srec_lines(r, text.substr(0, first))) return fault;
  if (auto fault = read_srec_lines(r, text.substr(first))) return fault;
  return end_srec(r);
}

std::string spans_of(MemoryImage &image) {
  join_touching(image);
  std::string out;
  std::uint64_t end = 0;
  bool first = true;
  for (const auto &[address, bytes] : image.spans) {
    // In order, apart, none empty.
    if (bytes.empty() || (!first && address <= end)) std::abort();
    first = false;
    end = address + bytes.size();
    if (end > kImageAddressEnd) std::abort();
    out += std::to_string(address) + ":" + bytes + "|";
  }
  return out;
}

bool same_fault(const std::optional<RecordFault> &a,
                const std::optional<RecordFault> &b) {
  if (!a || !b) return !a && !b;
  return a->line == b->line && a->column == b->column && a->why == b->why;
}

// The image written as records of `format` by packhex's writer.
std::string written(MemoryImage &image, Format format, std::size_t size) {
  ImageRecords r;
  r.format = format == Format::ihex ? ImageFormat::ihex : ImageFormat::srec;
  r.record_size = size;
  if (image.start)
    r.start = ImageStart{image.start->address, image.start->segmented,
                         image.start->segment, image.start->offset};
  if (format == Format::srec) {
    if (image.header) r.header = *image.header;
    std::optional<std::uint64_t> highest;
    if (!image.spans.empty())
      highest =
          image.spans.rbegin()->first + image.spans.rbegin()->second.size() - 1;
    begin_srec(r, srec_address_bytes(highest, r.start));
  }
  for (const auto &[address, bytes] : image.spans)
    put_image_bytes(r, address, bytes);
  if (format == Format::ihex)
    end_ihex(r);
  else
    end_srec(r);
  return std::string(records_text(r));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const Format format = data[0] % 2 == 0 ? Format::ihex : Format::srec;
  const std::string_view text(reinterpret_cast<const char *>(data) + 1,
                              size - 1);
  MemoryImage image;
  const std::optional<RecordFault> fault = read_whole(format, text, image);
  MemoryImage pieces;
  if (!same_fault(fault, read_cut(format, text, text.size() / 2, pieces)))
    std::abort();
  if (fault) {
    if (fault->line == 0 || fault->column == 0 || fault->why.empty())
      std::abort();
    return 0;
  }
  const std::string spans = spans_of(image);
  if (spans_of(pieces) != spans) std::abort();
  // Records of the size the first byte gives, 1 to 250, in both formats.
  const std::size_t record_size = data[0] % 250 + 1;
  for (Format to : {Format::ihex, Format::srec}) {
    MemoryImage back;
    if (read_whole(to, written(image, to, record_size), back)) std::abort();
    if (spans_of(back) != spans) std::abort();
    if (image.start.has_value() != back.start.has_value() &&
        !(to == Format::srec && image.start && image.start->address == 0))
      std::abort();
    if (back.start && image.start->address != back.start->address) std::abort();
    if (to == Format::srec &&
        image.header.value_or("") != back.header.value_or(""))
      std::abort();
  }
  return 0;
}
