// Running an executable and taking its peak memory use from wait4.
#pragma once

#include "test_support.h"

#include <string>
#include <vector>

struct MeasuredRun {
  RunResult result;
  long peak_rss_bytes = 0;
};

MeasuredRun run_measured(const std::string &exe,
                         const std::vector<std::string> &args,
                         const RunOptions &options);
