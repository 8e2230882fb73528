// The readers' AVX2 routine. This file alone is compiled for AVX2
// (see buffers/CMakeLists.txt); stash_reader_path sends readers here only when the processor has it.
#include "stash_read_wide.h"

template <bool kOffsets>
void stash_read_avx2(int32_t interp, const StashRange &r, const float *positions, const float *offsets,
                     float *out, long n) {
  stash_wide::read<stash_wide::Lanes8, kOffsets>(interp, r, positions, offsets, out, n);
}

template void stash_read_avx2<false>(int32_t, const StashRange &, const float *, const float *, float *,
                                     long);
template void stash_read_avx2<true>(int32_t, const StashRange &, const float *, const float *, float *, long);
