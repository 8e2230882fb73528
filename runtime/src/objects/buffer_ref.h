// How the built-in players find and read a buffer~: by name, resolved on the main context
// ("dsp", "set"), claimed around each vector as buffer.h asks.
#pragma once

#include "loom/loom.h"

namespace loom::rt::signal {

struct BufferRef {
  t_symbol *name;        // what the object was told to read, or null
  t_buffer_obj *buffer;  // the buffer~ bound to it when last resolved (atomic pointer)
};

// Main context: name the buffer~ (null: none) and find it now.
void buffer_ref_set(BufferRef &r, t_symbol *name);
// Audio side: the buffer~ claimed for this vector, or null when there is none to read (gone,
// or being replaced). Release what was claimed.
t_buffer_obj *buffer_ref_claim(BufferRef &r);
void buffer_ref_release(t_buffer_obj *b);

}  // namespace loom::rt::signal
