// Registers the messages both hosts answer the same way: slot deletion and updates, Max's
// questions about hosted patchers, message routing and window requests.
#pragma once

#include "queries.h"
#include "routing.h"

template <HostRecord Host>
void host_add_common_methods(t_class *c) {
  class_addmethod(c, LOOM_METHOD(host_deletepatch<Host>), "deletepatch", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(host_clear<Host>), "clear", 0);
  class_addmethod(c, LOOM_METHOD(host_pupdate<Host>), "pupdate", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_subpatcher<Host>), "subpatcher", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_parentpatcher<Host>), "parentpatcher", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_bang<Host>), "bang", 0);
  class_addmethod(c, LOOM_METHOD(host_int<Host>), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(host_float<Host>), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(host_anything<Host>), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(host_anything<Host>), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(host_target<Host>), "target", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(host_targetfree<Host>), "targetfree", A_DEFLONG, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(host_open<Host>), "open", A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(host_dblclick<Host>), "dblclick", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(host_wclose<Host>), "wclose", A_DEFLONG, 0);
  host_add_slot_queries<Host>(c);
}

// "assist" for both hosts: every inlet carries a signal and a message input; signal outlets
// come first, then message outlets.
template <HostRecord Host>
void host_assist(Host *x, void *, long which, long index, char *text) {
  if (which == ASSIST_INLET)
    std::snprintf(text, ASSIST_STRING_MAX, "Signal / Message In %ld", index + 1);
  else if (index < x->sigOutCount)
    std::snprintf(text, ASSIST_STRING_MAX, "Signal Out %ld", index + 1);
  else
    std::snprintf(text, ASSIST_STRING_MAX, "Message Out %ld", index - x->sigOutCount + 1);
}

// Creation steps both hosts share once their counts are set: the signal inlets, the message
// outlets (rightmost made first, so msgOutlets[0] is the leftmost), the unattached outlets
// that feed the hosted `in` objects, then the signal outlets left of the message outlets.
// False when the arrays cannot be allocated.
template <HostRecord Host>
bool host_make_ports(Host *x) {
  x->inletCount = x->sigInCount > x->msgInCount ? x->sigInCount : x->msgInCount;
  z_dsp_setup(&x->ob, x->inletCount);
  x->ob.z_misc |= Z_NO_INPLACE;  // outputs are cleared while hosted patches still read inputs
  x->sigIns = reinterpret_cast<t_sample **>(host_pointer_array(x->sigInCount));
  x->sigOuts = reinterpret_cast<t_sample **>(host_pointer_array(x->sigOutCount));
  x->msgInOutlets = host_pointer_array(x->msgInCount);
  x->msgOutlets = host_pointer_array(x->msgOutCount);
  if (!x->sigIns || !x->sigOuts || !x->msgInOutlets || !x->msgOutlets) return false;
  for (long k = x->msgOutCount - 1; k >= 0; --k) x->msgOutlets[k] = outlet_new(x, nullptr);
  for (long k = 0; k < x->msgInCount; ++k) x->msgInOutlets[k] = outlet_new(nullptr, nullptr);
  for (long k = 0; k < x->sigOutCount; ++k) outlet_new(x, "signal");
  return true;
}

template <HostRecord Host>
void host_free_ports(Host *x) {
  host_aligned_free(x->sigIns);
  host_aligned_free(x->sigOuts);
  if (x->msgInOutlets)
    for (long k = 0; k < x->msgInCount; ++k)
      if (x->msgInOutlets[k]) freeobject(static_cast<t_object *>(x->msgInOutlets[k]));
  host_aligned_free(x->msgInOutlets);
  host_aligned_free(x->msgOutlets);
}

// The vector size and sample rate of a "dsp" call; a host declared without any signal inlet
// or outlet has no signal record to ask and takes the system's.
template <HostRecord Host>
void host_dsp_format(Host *x, t_signal **sp, long *n, long *sr) {
  bool hasSignals = x->inletCount + x->sigOutCount > 0;
  *n = hasSignals ? sp[0]->s_n : sys_getblksize();
  *sr = static_cast<long>(hasSignals ? sp[0]->s_sr : sys_getsr());
  for (long i = 0; i < x->sigInCount; ++i) x->sigIns[i] = sp[i]->s_vec;
  for (long i = 0; i < x->sigOutCount; ++i) x->sigOuts[i] = sp[x->inletCount + i]->s_vec;
}

// Compiles the chain of every ready slot for the vector size and sample rate of this "dsp",
// once: slots loaded before the host's first "dsp" have no chain yet (see host_install).
template <HostRecord Host>
void host_recompile_slots(Host *x, long n, long sr) {
  long count = word_get(x->slotCount);
  for (long i = 0; i < count; ++i) {
    SlotOf<Host> *slot = x->slots[i];
    if (!flag_get(slot->ready)) continue;
    if (slot->chain) object_free(slot->chain);
    slot->chain = dspchain_compile(slot->patcher, n, sr);
  }
  word_set(x->dspSeen, 1);
}
