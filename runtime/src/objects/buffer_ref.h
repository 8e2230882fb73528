// How the built-in players find and read a buffer~: by name, resolved on the main context
// (new, "dsp", "set"), claimed around each vector as buffer.h asks, and read one frame at a
// time with frames outside the buffer reading as 0.
#pragma once

#include <cmath>

#include "loom/loom.h"

namespace loom::rt::signal {

struct BufferRef {
  t_symbol *name;        // what the object was told to read (atomic pointer), or null
  t_buffer_obj *buffer;  // the buffer~ bound to it when last resolved (atomic pointer)
};

// Main context: name the buffer~ (null: none) and find it now.
void buffer_ref_set(BufferRef &r, t_symbol *name);
// Audio side: the buffer~ claimed for this vector, or null when there is none to read (gone,
// or being replaced). Release what was claimed.
t_buffer_obj *buffer_ref_claim(BufferRef &r);
void buffer_ref_release(t_buffer_obj *b);

inline float buffer_frame(const t_buffer_obj *b, long frame, long channel) {
  if (frame < 0 || frame >= b->b_frames || channel < 0 || channel >= b->b_nchans) return 0.0f;
  return b->b_samples[frame * b->b_nchans + channel];
}

// Between frames, linearly.
inline float buffer_interp(const t_buffer_obj *b, double frame, long channel) {
  const double whole = std::floor(frame);
  if (!(whole > -2.0 && whole < double(b->b_frames))) return 0.0f;
  const long f = long(whole);
  const float a = buffer_frame(b, f, channel), c = buffer_frame(b, f + 1, channel);
  return float(a + (c - a) * (frame - whole));
}

inline double buffer_ms_per_frame(const t_buffer_obj *b) { return b->b_sr > 0 ? 1000.0 / b->b_sr : 0.0; }

}  // namespace loom::rt::signal
