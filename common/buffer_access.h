// Reading sample buffers: Max-style buffer~ and stash~, found by name, told apart by class
// name, claimed around each use, decoded from every SampleFormat and interpolated one sample
// at a time or a signal vector at a time (SSE2). Allocates nothing: callers own every array.
#pragma once

#include <cstdint>

#include "stash_record.h"

enum InterpType : int32_t { Linear = 1, BSpline = 2, Hermite = 3, Lagrange = 4 };

struct BufferInfo {
  const char *samples;  // frame 0
  int32_t frames;
  int32_t channels;
  int32_t format;       // SampleFormat; Float32 for a buffer~
  int32_t guardFrames;  // whole frames before frame 0 (and at least 3 after the last) that read as zero
};

// Once from a module's main: makes the library's symbols and reads the SSE2 flag.
void buffer_access_init();
bool buffer_access_sse2();

// The object bound to `name` when it is a buffer~ or stash~, else null. Main thread only.
t_object *buffer_lookup(t_symbol *name);
// True for a buffer~ (as opposed to a stash~): the only kind whose samples may be written.
bool buffer_is_max_buffer(const t_object *buffer);
// False for null, an invalid buffer, or data too large for 32-bit sample offsets.
bool buffer_info(t_object *buffer, BufferInfo *info);
double buffer_sample_rate(t_object *buffer);
void buffer_claim(t_object *buffer);
void buffer_release(t_object *buffer);

// "linear", "bspline", "hermite", "lagrange"; 0 for any other symbol.
int32_t interp_type_from_symbol(t_symbol *s);

float buffer_read_sample(const char *samples, int32_t format, int32_t channels, int32_t channel,
                         int64_t frame);
// count frames of one channel from `first` into dest; reversed puts the last frame first.
void buffer_read_channel(const BufferInfo &info, int32_t channel, int64_t first, int64_t count, float *dest,
                         bool reversed);

// One 32-bit word per offset (samples, or bytes for Int24): the float or the integer scaled
// to the top of the word. Writes zero words after `count` up to the next multiple of 4.
void gather_samples(int32_t format, const char *base, const int32_t *offsets, int32_t *dest, int32_t count);

// Vector interpolation. offsets: frame of y0 times channels (times 3 more for Int24) from
// `base`; fractions: x. values: four work arrays (values[0] may be `out`). Every array is
// 16-byte aligned and count is a multiple of 4; `out` and values receive up to the next
// multiple of 4. A format that is not a SampleFormat leaves `out` untouched.
void interp_vector(int32_t interp, int32_t format, const char *base, int32_t channels, int32_t channel,
                   const int32_t *offsets, const float *fractions, float *const values[4], float *out,
                   int32_t count);

// The kernels in single precision, so the scalar and vector readers agree to the bit.
inline float interp_linear(float x, float y0, float y1) { return y0 + (y1 - y0) * x; }

inline float interp_bspline(float x, float ym1, float y0, float y1, float y2) {
  const float c0 = y0 * 0.6666667f + (ym1 + y1) * 0.16666667f;
  const float c1 = (y1 - ym1) * 0.5f;
  const float c2 = (ym1 + y1) * 0.5f - y0;
  const float c3 = (y2 - ym1) * 0.16666667f + (y0 - y1) * 0.5f;
  return ((c3 * x + c2) * x + c1) * x + c0;
}

inline float interp_hermite(float x, float ym1, float y0, float y1, float y2) {
  const float c0 = y0;
  const float c1 = (y1 - ym1) * 0.5f;
  const float c2 = ym1 - y0 * 2.5f + 2.0f * y1 - y2 * 0.5f;
  const float c3 = (y0 - y1) * 1.5f + (y2 - ym1) * 0.5f;
  return ((c3 * x + c2) * x + c1) * x + c0;
}

inline float interp_lagrange(float x, float ym1, float y0, float y1, float y2) {
  const float c0 = y0;
  const float c1 = y1 - ym1 * 0.33333334f - y0 * 0.5f - y2 * 0.16666667f;
  const float c2 = (ym1 + y1) * 0.5f - y0;
  const float c3 = (y2 - ym1) * 0.16666667f + (y0 - y1) * 0.5f;
  return ((c3 * x + c2) * x + c1) * x + c0;
}

// The kernel of `interp` (Linear uses y0 and y1 only); 0 for an unknown kind.
inline float interp_scalar(int32_t interp, float x, float ym1, float y0, float y1, float y2) {
  switch (interp) {
    case Linear:
      return interp_linear(x, y0, y1);
    case BSpline:
      return interp_bspline(x, ym1, y0, y1, y2);
    case Hermite:
      return interp_hermite(x, ym1, y0, y1, y2);
    case Lagrange:
      return interp_lagrange(x, ym1, y0, y1, y2);
    default:
      return 0.0f;
  }
}
