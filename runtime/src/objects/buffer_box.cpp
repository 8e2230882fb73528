/*
 * Turns a box's arguments and "set" into its buffer reference. A missing or empty name is passed
 * on as null, which leaves the box with no buffer~ bound.
 */
#include "buffer_box.h"

#include <algorithm>

namespace loom::rt::signal {

void buffer_box_name(BufferBox *x, const Args &args) {
  t_symbol *name = arg_symbol(&x->ob.z_ob, args, 0, "the buffer~ name");
  if (!name) object_error(&x->ob.z_ob, "needs the name of a buffer~");
  buffer_ref_set(x->ref, name);
}

long buffer_box_channels(BufferBox *x, const Args &args, long i, const char *what) {
  return arg_count(&x->ob.z_ob, args, i, 1, kMostBufferChannels, what);
}

void buffer_box_set(BufferBox *x, t_symbol *name) {
  buffer_ref_set(x->ref, name && *name->s_name ? name : nullptr);
}

}  // namespace loom::rt::signal
