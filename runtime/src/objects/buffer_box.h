// What the buffer~ players and writers share (index~, peek~, poke~, play~, groove~, record~,
// wave~, info~): the buffer~ they name as their first argument or with "set", and channel
// numbers counted from 1 as Max users type them.
#pragma once

#include "buffer_ref.h"
#include "signal_object.h"

namespace loom::rt::signal {

enum { kMostBufferChannels = 64 };

struct BufferBox {
  t_pxobject ob;
  BufferRef ref;
};

// The name from argument 0, refused (and the box left without a buffer~) when missing.
void buffer_box_name(BufferBox *x, const Args &args);
// A channel count or channel number argument, 1 .. kMostBufferChannels.
long buffer_box_channels(BufferBox *x, const Args &args, long i, const char *what);
// "set NAME", and the name found again in "dsp" (the buffer~ may have come since).
void buffer_box_set(BufferBox *x, t_symbol *name);
inline void buffer_box_resolve(BufferBox *x) { buffer_ref_set(x->ref, x->ref.name); }

}  // namespace loom::rt::signal
