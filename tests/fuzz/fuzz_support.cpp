/*
 * Sets up a fuzzing process on the first call of prepare, with a scratch directory, a booted
 * runtime and a silent log, so that write_input, which needs prepare to have run, can store each
 * input there.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime.h"

namespace loom::fuzz {
namespace {

std::string scratch;

void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

}  // namespace

void prepare() {
  if (!scratch.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "loom-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
  scratch = pattern;
  std::atexit(remove_scratch);
  rt::boot();
  rt::set_log_sink([](rt::LogKind, const std::string &) {});
}

std::string write_input(const std::string &name, const uint8_t *data, size_t size) {
  const std::string path = scratch + "/" + name;
  // Truncating keeps the tail of a longer earlier input out of this one, and the temporary stream
  // closes the file before the path is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(data), long(size));
  return path;
}

}  // namespace loom::fuzz
