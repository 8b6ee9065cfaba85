// Error codes shown by the run-time error report; each is also the exit
// status of a run that ends in that report.
#pragma once

enum class ErrorCode : int {
  overflow = 6,       // a count or value does not fit its integer
  no_memory = 14,     // no memory left: for a text, or a call's (ENOMEM)
  other_refusal = 51, // any refusal or fault without a code of its own
  file_not_found = 53,
  disk_full = 61,
  empty_file_name = 64,
  too_many_open_files = 67,
  write_protected = 70,
  drive_not_ready = 71,
  device_fault = 72, // data, seek or medium error
  access_refused = 75,
  path_not_found = 76,
};
