// The record of the built-in buffer~ object, read directly by sample readers.
#pragma once

#include "loom/object.h"

LOOM_C_BEGIN

// Frames of zeros kept before frame 0 and after the last frame, so readers that fetch
// neighbours without bounds checks read silence and stay inside memory.
#define BUFFER_GUARD_FRAMES 4

typedef struct _buffer {
  t_object b_obj;
  long b_valid;               // nonzero when the samples may be read
  float *b_samples;           // frame 0 of interleaved 32-bit floats (guards around it)
  long b_frames;
  long b_nchans;
  float b_sr;
  volatile t_int32 b_inuse;   // readers' claims, changed with loom_atomic_add32
  t_symbol *b_name;
} t_buffer_obj;

LOOM_C_END
