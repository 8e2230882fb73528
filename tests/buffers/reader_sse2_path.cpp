// Runs the reader tests with AVX2 reported absent, before any module reads the flag, so the
// readers take their SSE2 routine (and its work memory) wherever the vector allows it.
#include "loom/loom.h"

namespace {
const bool sse2Path = [] {
  loom_avx2_fma_set_disabled(1);
  return true;
}();
}  // namespace
