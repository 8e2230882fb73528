// send~ NAME: its input is heard by every receive~ NAME, in any patcher. "set NAME" sends to
// another name from the next vector on; a name another send~ holds is refused. Only one
// send~ writes to a name, so two never overwrite each other's vectors.
#include <cstring>

#include "signal_names.h"
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Send {
  t_pxobject ob;
  SignalBus *bus;  // atomic pointer: "set" swaps it while a chain runs; null sends nowhere
  t_symbol *name;  // the bus's name
  long n;          // the vector size of the last "dsp", 0 before one
};

t_class *sendClass = nullptr;

// Takes the bus of `name` if no other send~ holds it, and leaves the one it had.
bool send_take(Send *x, t_symbol *name) {
  SignalBus *bus = signal_bus(name);
  SignalBus *old = __atomic_load_n(&x->bus, __ATOMIC_ACQUIRE);
  if (bus == old) return true;
  if (bus->sender) {
    object_error(&x->ob.z_ob, "another send~ already sends to %s; this one %s%s", name->s_name,
                 old ? "still sends to " : "is silent", old ? x->name->s_name : "");
    return false;
  }
  if (x->n > 0) {
    float *vector = signal_bus_vector(bus, x->n);
    if (!vector) {
      object_error(&x->ob.z_ob, "not enough memory for a vector of %ld samples", x->n);
      return false;
    }
    // Until this send~ writes, its receivers hear silence, not what an earlier send~ left.
    std::memset(vector, 0, sizeof(float) * size_t(x->n));
    __atomic_store_n(&bus->length, x->n, __ATOMIC_RELEASE);
  }
  bus->sender = x;
  x->name = name;
  __atomic_store_n(&x->bus, bus, __ATOMIC_RELEASE);
  if (old) {
    __atomic_store_n(&old->length, 0, __ATOMIC_RELEASE);
    old->sender = nullptr;
  }
  return true;
}

void *send_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Send *>(object_alloc(sendClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  t_symbol *name = arg_symbol(&x->ob.z_ob, plain_args(argc, argv), 0, "the name");
  if (!name)
    object_error(&x->ob.z_ob, "needs a name to send to");
  else
    send_take(x, name);
  return x;
}

void send_set(Send *x, t_symbol *name) {
  if (!name || !*name->s_name) {
    object_error(&x->ob.z_ob, "set needs a name to send to");
    return;
  }
  send_take(x, name);
}

void send_free(Send *x) {
  z_dsp_free(&x->ob);
  SignalBus *bus = __atomic_load_n(&x->bus, __ATOMIC_ACQUIRE);
  if (!bus) return;
  __atomic_store_n(&bus->length, 0, __ATOMIC_RELEASE);
  bus->sender = nullptr;
}

// w: object, in, n
t_int *send_perform(t_int *w) {
  SignalBus *bus = __atomic_load_n(&word_ptr<Send>(w[1])->bus, __ATOMIC_ACQUIRE);
  if (bus)
    std::memcpy(__atomic_load_n(&bus->vector, __ATOMIC_ACQUIRE), word_ptr<float>(w[2]),
                sizeof(float) * size_t(w[3]));
  return w + 4;
}

void send_dsp(Send *x, t_signal **sp, short *) {
  const long n = sp[0]->s_n;
  x->n = 0;
  SignalBus *bus = __atomic_load_n(&x->bus, __ATOMIC_ACQUIRE);
  if (bus) {
    if (!signal_bus_vector(bus, n)) {
      object_error(&x->ob.z_ob, "not enough memory for a vector of %ld samples", n);
      return;
    }
    __atomic_store_n(&bus->length, n, __ATOMIC_RELEASE);
  }
  x->n = n;
  add_perform(send_perform, x, sp[0]->s_vec, n);
}

void send_assist(Send *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Sent to receive~ Objects of the Same Name, (set) Name to Send To"}, {});
}

}  // namespace

void register_send_class() {
  sendClass = make_class("send~", LOOM_METHOD(send_new), LOOM_METHOD(send_free), sizeof(Send),
                         LOOM_METHOD(send_dsp), LOOM_METHOD(send_assist));
  class_addmethod(sendClass, LOOM_METHOD(send_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
