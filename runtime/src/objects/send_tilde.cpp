// send~ NAME: its input is heard by every receive~ NAME, in any patcher.
#include <cstring>

#include "signal_names.h"
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Send {
  t_pxobject ob;
  // Null when there is no name or another object holds the bus; such an object adds nothing to the
  // chain.
  SignalBus *bus;
};

t_class *sendClass = nullptr;

void *send_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Send *>(object_alloc(sendClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  t_symbol *name = arg_symbol(&x->ob.z_ob, plain_args(argc, argv), 0, "the name");
  if (!name) {
    object_error(&x->ob.z_ob, "needs a name to send to");
    return x;
  }
  x->bus = signal_bus(name);
  if (x->bus->sender) {
    object_error(&x->ob.z_ob, "another send~ already sends to %s; this one is silent", name->s_name);
    x->bus = nullptr;
  } else {
    // Claims the bus, which takes one sender at a time; send_free gives it up.
    x->bus->sender = x;
  }
  return x;
}

void send_free(Send *x) {
  // Leaves the DSP chain before the bus is given up, so the perform routine no longer writes to
  // it.
  z_dsp_free(&x->ob);
  if (!x->bus) return;
  __atomic_store_n(&x->bus->length, 0, __ATOMIC_RELEASE);
  x->bus->sender = nullptr;
}

// w: in, bus, n
t_int *send_perform(t_int *w) {
  auto *bus = word_ptr<SignalBus>(w[2]);
  // The vector is looked up on each run, not kept in the chain words, so the bus's current one is
  // filled.
  std::memcpy(__atomic_load_n(&bus->vector, __ATOMIC_ACQUIRE), word_ptr<float>(w[1]),
              sizeof(float) * size_t(w[3]));
  return w + 4;
}

void send_dsp(Send *x, t_signal **sp, short *) {
  const long n = sp[0]->s_n;
  if (!x->bus) return;
  if (!signal_bus_vector(x->bus, n)) {
    object_error(&x->ob.z_ob, "not enough memory for a vector of %ld samples", n);
    return;
  }
  // Stored only once the vector is there; the release order means a reader that acquires this
  // length also sees that vector.
  __atomic_store_n(&x->bus->length, n, __ATOMIC_RELEASE);
  add_perform(send_perform, sp[0]->s_vec, x->bus, n);
}

void send_assist(Send *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Sent to receive~ Objects of the Same Name"}, {});
}

}  // namespace

void register_send_class() {
  sendClass = make_class("send~", LOOM_METHOD(send_new), LOOM_METHOD(send_free), sizeof(Send),
                         LOOM_METHOD(send_dsp), LOOM_METHOD(send_assist));
}

}  // namespace loom::rt::signal
