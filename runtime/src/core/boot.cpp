// Boot: the calling thread becomes the main context and every layer registers its built-in
// classes, once per process.
#include <atomic>
#include <mutex>

#include "core/core.h"

namespace loom::rt {

namespace {
std::atomic<bool> bootRunning{false};
}

bool booting() { return bootRunning.load(); }

void boot() {
  static std::once_flag once;
  std::call_once(once, [] {
    become_main_context();
    bootRunning = true;
    register_dsp_classes();
    register_patcher_classes();
    register_object_classes();
    bootRunning = false;
  });
}

}  // namespace loom::rt
