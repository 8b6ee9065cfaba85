// Temporary files for the fuzz targets: one folder per process, reused by
// every input, so that the conversions run against real file descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A path in this process's scratch folder (created at first use).
std::string scratch_path(const std::string &name);
void put_file(const std::string &path, const std::uint8_t *data,
              std::size_t size);
std::string get_file(const std::string &path);
// Descriptor of /dev/null, opened once: the console of the conversions and
// their standard error.
int null_screen();
