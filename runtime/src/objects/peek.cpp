// peek~ NAME CHANNEL: a buffer~'s samples from messages. A number at the left inlet sends the
// sample at that frame; "list FRAME VALUE [CHANNEL]" writes one. Frames outside the buffer are
// refused with a message. The right inlet sets the channel.
#include <algorithm>

#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Peek {
  BufferBox box;
  long channel;  // from 0
  void *out;
};

t_class *peekClass = nullptr;

void *peek_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Peek *>(object_alloc(peekClass));
  if (!x) return nullptr;
  intin(x, 1);
  x->out = floatout(x);
  const Args args = plain_args(argc, argv);
  buffer_box_name(&x->box, args);
  x->channel = buffer_box_channels(&x->box, args, 1, "the channel") - 1;
  return x;
}

void peek_channel(Peek *x, t_atom_long c) { x->channel = std::clamp<long>(c, 1, kMostBufferChannels) - 1; }

// The buffer~ claimed, and the frame checked, or null with the reason logged.
t_buffer_obj *peek_frame(Peek *x, long frame, long channel) {
  buffer_box_resolve(&x->box);
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  if (!b) {
    object_error(&x->box.ob.z_ob, "no buffer~ %s to read",
                 x->box.ref.name ? x->box.ref.name->s_name : "named");
  } else if (frame < 0 || frame >= b->b_frames || channel >= b->b_nchans) {
    object_error(&x->box.ob.z_ob, "frame %ld, channel %ld is outside %s", frame, channel + 1,
                 x->box.ref.name->s_name);
    buffer_ref_release(b);
    b = nullptr;
  }
  return b;
}

void peek_float(Peek *x, double f) {
  const long frame = loom_float_to_long(f);
  if (t_buffer_obj *b = peek_frame(x, frame, x->channel)) {
    const float v = b->b_samples[frame * b->b_nchans + x->channel];
    buffer_ref_release(b);
    outlet_float(x->out, v);
  }
}
void peek_int(Peek *x, t_atom_long n) { peek_float(x, double(n)); }

void peek_list(Peek *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) {
    object_error(&x->box.ob.z_ob, "a list needs a frame and a value");
    return;
  }
  const long frame = atom_getlong(argv);
  const long channel =
      argc > 2 ? std::clamp<long>(atom_getlong(argv + 2), 1, kMostBufferChannels) - 1 : x->channel;
  if (t_buffer_obj *b = peek_frame(x, frame, channel)) {
    b->b_samples[frame * b->b_nchans + channel] = atom_getfloat(argv + 1);
    buffer_ref_release(b);
  }
}

void peek_assist(Peek *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(int) Frame to Read, (list) Frame and Value to Write", "(int) Channel"},
              {"(float) Sample"});
}

}  // namespace

void register_peek_class() {
  peekClass = class_new("peek~", LOOM_METHOD(peek_new), nullptr, sizeof(Peek), nullptr, A_GIMME, 0);
  class_addmethod(peekClass, LOOM_METHOD(peek_float), "float", A_FLOAT, 0);
  class_addmethod(peekClass, LOOM_METHOD(peek_int), "int", A_LONG, 0);
  class_addmethod(peekClass, LOOM_METHOD(peek_list), "list", A_GIMME, 0);
  class_addmethod(peekClass, LOOM_METHOD(peek_channel), "in1", A_LONG, 0);
  class_addmethod(peekClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
  class_addmethod(peekClass, LOOM_METHOD(peek_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, peekClass);
}

}  // namespace loom::rt::signal
