// Runs the reader tests with SSE2 reported absent, before any module reads the flag, so the
// readers take their per-sample routines everywhere.
#include "loom/loom.h"

namespace {
const bool scalarPath = [] {
  loom_sse2_set_disabled(1);
  return true;
}();
}  // namespace
