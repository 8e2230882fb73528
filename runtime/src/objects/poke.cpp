// poke~ NAME CHANNEL: writes the left inlet's signal into a buffer~ at the frame numbers of the
// middle inlet's signal (or the number sent there); a negative frame, or one past the end,
// writes nothing. The right inlet sets the channel.
#include <algorithm>

#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Poke {
  BufferBox box;
  float frame;   // while no signal is connected
  long channel;  // from 0, atomic
};

t_class *pokeClass = nullptr;

void *poke_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Poke *>(object_alloc(pokeClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->box.ob, 2);
  intin(x, 2);
  const Args args = plain_args(argc, argv);
  buffer_box_name(&x->box, args);
  x->channel = buffer_box_channels(&x->box, args, 1, "the channel") - 1;
  x->frame = -1;
  return x;
}

void poke_float(Poke *x, double v) {
  if (proxy_getinlet(&x->box.ob.z_ob) == 1) store_shared(x->frame, float(v));
}
void poke_int(Poke *x, t_atom_long v) { poke_float(x, double(v)); }
void poke_channel(Poke *x, t_atom_long c) {
  __atomic_store_n(&x->channel, std::clamp<long>(c, 1, kMostBufferChannels) - 1, __ATOMIC_RELAXED);
}

// w: object, value, frame, n, frame connected
t_int *poke_perform(t_int *w) {
  auto *x = word_ptr<Poke>(w[1]);
  const float *value = word_ptr<float>(w[2]), *frames = word_ptr<float>(w[3]);
  const t_int n = w[4];
  const bool signal = w[5] != 0;
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  const long channel = __atomic_load_n(&x->channel, __ATOMIC_RELAXED);
  if (b && channel < b->b_nchans) {
    const float fixed = load_shared(x->frame);
    for (t_int i = 0; i < n; ++i) {
      const long f = loom_float_to_long(signal ? frames[i] : fixed);
      if (f >= 0 && f < b->b_frames) b->b_samples[f * b->b_nchans + channel] = value[i];
    }
  }
  buffer_ref_release(b);
  return w + 6;
}

void poke_dsp(Poke *x, t_signal **sp, short *count) {
  buffer_box_resolve(&x->box);
  add_perform(poke_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n, long(count[1] != 0));
}

void poke_assist(Poke *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Value to Write", "(signal/float) Frame Number", "(int) Channel"},
              {});
}

}  // namespace

void register_poke_class() {
  pokeClass = make_class("poke~", LOOM_METHOD(poke_new), LOOM_METHOD(z_dsp_free), sizeof(Poke),
                         LOOM_METHOD(poke_dsp), LOOM_METHOD(poke_assist));
  class_addmethod(pokeClass, LOOM_METHOD(poke_float), "float", A_FLOAT, 0);
  class_addmethod(pokeClass, LOOM_METHOD(poke_int), "int", A_LONG, 0);
  class_addmethod(pokeClass, LOOM_METHOD(poke_channel), "in2", A_LONG, 0);
  class_addmethod(pokeClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
