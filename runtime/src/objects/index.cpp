// index~ NAME CHANNEL: the sample of a buffer~ at the frame number coming in as a signal, read
// without interpolation; frames outside the buffer read as 0. The right inlet sets the channel.
#include <algorithm>

#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Index {
  BufferBox box;
  long channel;  // from 0, atomic
};

t_class *indexClass = nullptr;

void *index_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Index *>(object_alloc(indexClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->box.ob, 1);
  intin(x, 1);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  buffer_box_name(&x->box, args);
  x->channel = buffer_box_channels(&x->box, args, 1, "the channel") - 1;
  return x;
}

void index_channel(Index *x, t_atom_long c) {
  __atomic_store_n(&x->channel, std::clamp<long>(c, 1, kMostBufferChannels) - 1, __ATOMIC_RELAXED);
}

// w: object, in, out, n
t_int *index_perform(t_int *w) {
  auto *x = word_ptr<Index>(w[1]);
  const float *in = word_ptr<float>(w[2]);
  float *out = word_ptr<float>(w[3]);
  const t_int n = w[4];
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  const long channel = __atomic_load_n(&x->channel, __ATOMIC_RELAXED);
  for (t_int i = 0; i < n; ++i) out[i] = b ? buffer_frame(b, loom_float_to_long(in[i]), channel) : 0.0f;
  buffer_ref_release(b);
  return w + 5;
}

void index_dsp(Index *x, t_signal **sp, short *) {
  buffer_box_resolve(&x->box);
  add_perform(index_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
}

void index_assist(Index *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Frame Number, (set) Buffer", "(int) Channel"},
              {"(signal) Sample"});
}

}  // namespace

void register_index_class() {
  indexClass = make_class("index~", LOOM_METHOD(index_new), LOOM_METHOD(z_dsp_free), sizeof(Index),
                          LOOM_METHOD(index_dsp), LOOM_METHOD(index_assist));
  class_addmethod(indexClass, LOOM_METHOD(index_channel), "in1", A_LONG, 0);
  class_addmethod(indexClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
