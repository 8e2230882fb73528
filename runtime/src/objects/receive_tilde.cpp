// receive~ NAME: plays what send~ NAME sends, or silence while no send~ of that name runs at
// the same vector size. "set NAME" listens to another name.
#include <algorithm>
#include <cstring>

#include "signal_names.h"
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Receive {
  t_pxobject ob;
  SignalBus *bus;  // atomic pointer: "set" swaps it while a chain runs
};

t_class *receiveClass = nullptr;

void receive_set(Receive *x, t_symbol *name) {
  __atomic_store_n(&x->bus, name && *name->s_name ? signal_bus(name) : nullptr, __ATOMIC_RELEASE);
}

void *receive_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Receive *>(object_alloc(receiveClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  t_symbol *name = arg_symbol(&x->ob.z_ob, plain_args(argc, argv), 0, "the name");
  if (name)
    receive_set(x, name);
  else
    object_error(&x->ob.z_ob, "needs a name to receive from");
  return x;
}

// w: object, out, n
t_int *receive_perform(t_int *w) {
  auto *x = word_ptr<Receive>(w[1]);
  float *out = word_ptr<float>(w[2]);
  const t_int n = w[3];
  SignalBus *bus = __atomic_load_n(&x->bus, __ATOMIC_ACQUIRE);
  if (bus && __atomic_load_n(&bus->length, __ATOMIC_ACQUIRE) == n)
    std::memcpy(out, __atomic_load_n(&bus->vector, __ATOMIC_ACQUIRE), sizeof(float) * size_t(n));
  else
    std::fill(out, out + n, 0.0f);
  return w + 4;
}

void receive_dsp(Receive *x, t_signal **sp, short *) {
  add_perform(receive_perform, x, sp[0]->s_vec, sp[0]->s_n);
}

void receive_assist(Receive *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(set) Name to Receive From"}, {"(signal) What send~ Sends"});
}

}  // namespace

void register_receive_class() {
  receiveClass = make_class("receive~", LOOM_METHOD(receive_new), LOOM_METHOD(z_dsp_free), sizeof(Receive),
                            LOOM_METHOD(receive_dsp), LOOM_METHOD(receive_assist));
  class_addmethod(receiveClass, LOOM_METHOD(receive_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
