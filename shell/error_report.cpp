// The run-time error report.
#include "error_report.h"

void print_error_report(Console &console, ErrorCode code,
                        FailurePosition position) {
  end_line(console);
  print_item(console, "Error");
  // A scoped enum needs a cast to print as its number: file_not_found gives 53, dump_open_input
  // below gives 110.
  print_number(console, static_cast<int>(code));
  print_item(console, " at pgm-ctr:");
  print_number(console, static_cast<int>(position));
}
