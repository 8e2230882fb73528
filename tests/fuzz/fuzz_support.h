// What the fuzz targets share: the runtime booted once with its log discarded, a scratch
// folder made the current folder (whatever a fuzzed patch or script writes lands there, and
// goes when the process ends), and the input written to a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace loom::fuzz {

// Boots the runtime and moves into the scratch folder; once per process.
void prepare();
// Writes the input to NAME in the scratch folder; returns the file's full name.
std::string write_input(const std::string &name, const uint8_t *data, size_t size);

}  // namespace loom::fuzz
