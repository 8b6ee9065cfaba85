// The reading of packhex's own options.
#include "pack_options.h"

namespace {

// The byte of --fill: hex digits, 0x before them or not, of a value up to
// FF.
std::optional<unsigned char> fill_value(CommandLine &c) {
  std::optional<std::uint64_t> value = hex_value(c.value);
  // The value is tested before the cast below, which would keep only its low eight bits: 100 is
  // 256 and would pass as 00.
  if (!value || *value > 0xFF) {
    refuse(c, "invalid fill '", c.value,
           "': one byte in hex digits, with 0x or without");
    return std::nullopt;
  }
  return static_cast<unsigned char>(*value);
}

// The format of --to.
ImageFormat image_format(CommandLine &c) {
  if (c.value == "ihex") return ImageFormat::ihex;
  if (c.value == "srec") return ImageFormat::srec;
  refuse(c, "invalid format '", c.value, "': ihex or srec");
  // The default format is given after a refusal, so the later checks see no --to.
  return ImageFormat::binary;
}

// The bytes of a data record: decimal, 1 to the most of the format.
void check_record_size(CommandLine &c, std::string_view given,
                       const PackSettings &s) {
  // Called only once --to has set a format, so one that is not srec is ihex here.
  const std::size_t most =
      s.to == ImageFormat::srec ? kMostSrecRecord : kMostIhexRecord;
  if (s.record_size < 1 || s.record_size > most)
    refuse(c, "invalid record size '", given,
           s.to == ImageFormat::srec
               ? "': 1 to 252 bytes an S-record (251 in S28, 250 in S37)"
               : "': 1 to 255 bytes an Intel HEX record");
}

// Gives 0 for text that is not one to four decimal digits. check_record_size refuses 0 as below
// its least, so bad text and a true 0 end in the same message. Four digits reach 9999 at most, so
// the sum cannot overflow.
std::size_t decimal_value(std::string_view digits) {
  std::size_t value = 0;
  if (digits.empty() || digits.size() > 4) return 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return 0;
    value = value * 10 + static_cast<std::size_t>(ch - '0');
  }
  return value;
}

} // namespace

PackSettings read_pack_command_line(CommandLine &command,
                                    std::string_view program, int argc,
                                    char **argv) {
  PackSettings settings;
  std::string_view record_size; // as given, where given
  start_reading(command, program, kPackOptions.getopt, argc, argv);
  // A code of 0 ends the loop, which is why no option may have it. An option given twice keeps its
  // last value.
  while (int code = next_option(command)) {
    switch (code) {
    case pack_option::check_addresses:
      settings.check_addresses = true;
      break;
    case pack_option::origin:
      settings.origin = origin_value(command);
      break;
    case pack_option::buffered:
      settings.buffered = true;
      break;
    case pack_option::fill:
      settings.fill = fill_value(command);
      break;
    case pack_option::patch:
      settings.patch = true;
      break;
    case pack_option::to:
      settings.to = image_format(command);
      break;
    case pack_option::record_size:
      record_size = command.value;
      // Only converted here: the most allowed depends on --to, which may come later on the command
      // line.
      settings.record_size = decimal_value(record_size);
      break;
    case pack_option::lf:
      settings.lf = true;
      break;
    case pack_option::from:
      if (std::optional<Dialect> d = dialect_named(command.value))
        settings.dialect = *d;
      else
        refuse(command, "invalid form '", command.value,
               "': xxd, plain or hexdump");
      break;
    }
  }
  const bool to = settings.to != ImageFormat::binary;
  // The plain form carries no offsets, so --from=plain does not satisfy --origin and does not turn
  // address checking on.
  const bool offsets =
      settings.dialect == Dialect::xxd || settings.dialect == Dialect::hexdump;
  if (settings.origin && !settings.check_addresses && !settings.fill &&
      !settings.patch && !offsets && !to)
    refuse_without(command, "origin", "check-addresses");
  if (settings.fill && settings.patch)
    refuse(command, "option '--fill' does not go with '", "--patch",
           "': a patch keeps the bytes of the file in its gaps");
  if (to && settings.patch)
    refuse(command, "option '--to' does not go with '", "--patch",
           "': a patch writes bytes into a file");
  // A string_view never assigned has a null data(), which tells an option not given from one given
  // with an empty value; the default size of 16 is then left unchecked.
  if (record_size.data() && !to) refuse_without(command, "record-size", "to");
  if (record_size.data() && to)
    check_record_size(command, record_size, settings);
  if (settings.lf && !to) refuse_without(command, "lf", "to");
  // The implied checking is added to the flag, so one set by --check-addresses itself stays set.
  settings.check_addresses |=
      settings.fill.has_value() || settings.patch || offsets || to;
  finish_reading(command);
  return settings;
}
