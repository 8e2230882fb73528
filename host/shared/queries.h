// The host side of the query protocol that hosted objects call through getfn: slot flags,
// the address of a slot's output array and scratch pointer, and scratch requests. Each method
// takes the host as a plain object and returns one pointer-sized value; both hosts register
// these, and add their own "get_declared_sigins", "get_declared_sigouts", "get_sigins" and
// "temp_mem_resize".
#pragma once

#include <cstdint>

#include "scratch_store.h"
#include "slots.h"

template <HostRecord Host>
Host *host_of(t_object *x) {
  return reinterpret_cast<Host *>(x);
}

template <HostRecord Host>
t_int host_get_outptrs_ptr(t_object *xo, t_int n) {
  SlotOf<Host> *slot = host_slot(host_of<Host>(xo), n);
  return slot ? reinterpret_cast<t_int>(&slot->outputs) : 0;
}

template <HostRecord Host>
t_int host_get_temp_mem(t_object *xo, t_int n) {
  SlotOf<Host> *slot = host_slot(host_of<Host>(xo), n);
  return slot ? reinterpret_cast<t_int>(&slot->scratch) : 0;
}

template <HostRecord Host>
t_int host_get_patch_on(t_object *xo, t_int n) {
  SlotOf<Host> *slot = host_slot(host_of<Host>(xo), n);
  return slot ? flag_get(slot->on) : 0;
}

template <HostRecord Host>
t_int host_get_patch_busy(t_object *xo, t_int n) {
  SlotOf<Host> *slot = host_slot(host_of<Host>(xo), n);
  return slot ? flag_get(slot->busy) : 0;
}

template <HostRecord Host>
t_int host_set_patch_on(t_object *xo, t_int n, t_int flag) {
  if (SlotOf<Host> *slot = host_slot(host_of<Host>(xo), n)) flag_set(slot->on, flag != 0);
  return 0;
}

template <HostRecord Host>
t_int host_set_patch_busy(t_object *xo, t_int n, t_int flag) {
  if (SlotOf<Host> *slot = host_slot(host_of<Host>(xo), n)) flag_set(slot->busy, flag != 0);
  return 0;
}

// A request for at least `bytes` per thread; the slot (if it exists) records what it needs and
// is passed over by processing until a block that large is in place. A slot keeps the largest
// request of its objects: they share the slot's scratch, so a smaller request made after a larger
// one must not let the slot run on a block too small for the first object.
template <HostRecord Host>
t_int host_temp_mem_resize(Host *x, t_int n, t_int bytes, long regions) {
  scratch_request(x->scratchStore, bytes, regions);
  if (SlotOf<Host> *slot = host_slot(x, n)) {
    const t_int32 wanted = static_cast<t_int32>(bytes < 0 ? 0 : (bytes > INT32_MAX ? INT32_MAX : bytes));
    if (wanted > word_get(slot->scratchNeeded)) word_set(slot->scratchNeeded, wanted);
  }
  return 1;
}

template <HostRecord Host>
void host_add_slot_queries(t_class *c) {
  class_addmethod(c, LOOM_METHOD(host_get_outptrs_ptr<Host>), "get_outptrs_ptr", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_get_temp_mem<Host>), "get_temp_mem", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_get_patch_on<Host>), "get_patch_on", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_get_patch_busy<Host>), "get_patch_busy", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_set_patch_on<Host>), "set_patch_on", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_set_patch_busy<Host>), "set_patch_busy", A_CANT, 0);
}
