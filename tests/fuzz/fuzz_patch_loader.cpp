// The patcher loader on any bytes: read, checked, built, sent "loadbang", compiled, run for a few
// vectors with their clocks and main-context work, and freed.
#include "fuzz_support.h"
#include "runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  loom::fuzz::prepare();
  const std::string file = loom::fuzz::write_input("fuzzed.maxpat", data, size);
  char name[MAX_FILENAME_CHARS];
  short path = 0;
  if (path_frompathname(file.c_str(), &path, name) != 0) return 0;
  auto *patcher = static_cast<t_object *>(intload(name, path, nullptr, 0, nullptr, 1));
  if (patcher) {
    t_dspchain *chain = dspchain_compile(patcher, 64, 44100);
    for (int k = 0; k < 3; ++k) {
      loom::rt::advance_to(loom::rt::now_ms() + 1.5);
      loom::rt::run_main_queue();
      if (chain) dspchain_tick(chain);
    }
    if (chain) object_free(chain);
    object_free(patcher);
  }
  loom::rt::settle_main_queue(64);
  return 0;
}
