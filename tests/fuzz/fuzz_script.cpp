// `loom run` on any bytes. Lines that would run for a long logical time (a tick or wait past a
// small bound) are left out of the input: they are bounded by a day, which is correct for a
// script and far too long for a fuzzer.
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "options.h"
#include "script.h"

namespace {

bool runs_long(const std::string &text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string command, amount;
    words >> command >> amount;
    if (command != "tick" && command != "wait") continue;
    char *end = nullptr;
    const double n = std::strtod(amount.c_str(), &end);
    if (!amount.empty() && !(n >= 0 && n <= 100)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  loom::fuzz::prepare();
  // A patch for `load NAME fuzzed` lines to find.
  static const std::string patch =
      R"({"patcher": {"boxes": [{"box": {"id": "a", "maxclass": "newobj", "text": "+ 1"}}]}})";
  static const std::string written =
      loom::fuzz::write_input("fuzzed.maxpat", reinterpret_cast<const uint8_t *>(patch.data()), patch.size());
  const std::string text(reinterpret_cast<const char *>(data), size);
  if (runs_long(text)) return -1;  // not added to the corpus
  std::istringstream in(text);
  std::ostringstream out, err;
  loom::tool::run_script(in, out, err, loom::tool::RunOptions{});
  return 0;
}
