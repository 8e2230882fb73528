// Message routing shared by patchpool~ and patchchain~: messages at the host's inlets go to
// the `in` objects of the hosted patches, to every slot or to the chosen target; "target",
// "targetfree", and the window requests "open", "dblclick" and "wclose".
#pragma once

#include "slots.h"

// Routes selector `s` with its atoms from the inlet it arrived at.
template <HostRecord Host>
void host_route(Host *x, t_symbol *s, long argc, t_atom *argv) {
  const HostSymbols &sy = host_symbols();
  long inlet = proxy_getinlet(host_self(x));
  if (inlet < 0 || inlet >= x->msgInCount) return;
  long target = word_get(x->target);
  if (target == 0) {
    // This outlet is forwarded into every `in` object of this number in every loaded slot.
    void *o = x->msgInOutlets[inlet];
    short ac = static_cast<short>(argc);
    if (s == sy.bang)
      outlet_bang(o);
    else if (s == sy.int_ && argc > 0)
      outlet_int(o, atom_getlong(argv));
    else if (s == sy.float_ && argc > 0)
      outlet_float(o, atom_getfloat(argv));
    else if (s == sy.list)
      outlet_list(o, s, ac, argv);
    else
      outlet_anything(o, s, ac, argv);
    return;
  }
  SlotOf<Host> *slot = host_slot(x, target);
  if (!slot || !flag_get(slot->ready)) return;
  // A message may lead, through the parent patch, to this very slot being deleted or reloaded;
  // the delivery stops there, since the remaining `in` objects belong to a freed patcher.
  const t_int32 serial = slot->serial;
  for (void *o : patch_in_outlets(host_self(x), slot->patcher, inlet + 1)) {
    if (!flag_get(slot->ready) || slot->serial != serial) break;
    outlet_anything(o, s, static_cast<short>(argc), argv);
  }
}

template <HostRecord Host>
void host_bang(Host *x) {
  host_route(x, host_symbols().bang, 0, nullptr);
}
template <HostRecord Host>
void host_int(Host *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  host_route(x, host_symbols().int_, 1, &a);
}
template <HostRecord Host>
void host_float(Host *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  host_route(x, host_symbols().float_, 1, &a);
}
template <HostRecord Host>
void host_anything(Host *x, t_symbol *s, long argc, t_atom *argv) {
  host_route(x, s, argc, argv);
}

// "target" n: 0 all slots, a slot number that slot only, anything else nowhere.
template <HostRecord Host>
void host_target(Host *x, t_atom_long n) {
  word_set(x->target, n);
}

// "targetfree" [a] [b]: the first ready slot that is not busy in 1 ... slotCount (no
// arguments), 1 ... a (one), max(a, 1) ... b (two); nowhere (-1) when there is none.
template <HostRecord Host>
void host_targetfree(Host *x, t_atom_long a, t_atom_long b) {
  long count = word_get(x->slotCount);
  long first = a < count ? a : count;
  long last = b < count ? b : count;
  if (last == 0) {
    last = first == 0 ? count : first;
    first = 1;
  } else if (first < 1) {
    first = 1;
  }
  t_int32 found = -1;
  for (long n = first; n <= last; ++n) {
    SlotOf<Host> *slot = x->slots[n - 1];
    if (flag_get(slot->ready) && !flag_get(slot->busy)) {
      found = static_cast<t_int32>(n);
      break;
    }
  }
  word_set(x->target, found);
}

// Window steps, deferred to the main thread; argv[0] is the slot index.
template <HostRecord Host>
void host_front_step(Host *x, t_symbol *, short argc, t_atom *argv) {
  if (!object_valid(x) || object_classname(x) != host_class(x) || argc < 1) return;
  SlotOf<Host> *slot = host_slot(x, static_cast<t_int>(atom_getlong(argv)) + 1);
  if (!slot || !slot->patcher) return;
  if (method front = getfn(slot->patcher, host_symbols().front))
    reinterpret_cast<void *(*)(t_object *)>(reinterpret_cast<void (*)(void)>(front))(slot->patcher);
}

template <HostRecord Host>
void host_close_step(Host *x, t_symbol *, short argc, t_atom *argv) {
  if (!object_valid(x) || object_classname(x) != host_class(x) || argc < 1) return;
  SlotOf<Host> *slot = host_slot(x, static_cast<t_int>(atom_getlong(argv)) + 1);
  if (slot && flag_get(slot->ready) && slot->patcher) object_method(slot->patcher, host_symbols().wclose, x);
}

template <HostRecord Host>
void host_defer_window(Host *x, void (*step)(Host *, t_symbol *, short, t_atom *), long index) {
  t_atom a;
  atom_setlong(&a, static_cast<t_atom_long>(index));
  defer(x, LOOM_METHOD(step), nullptr, 1, &a);
}

// "open" n
template <HostRecord Host>
void host_open(Host *x, t_atom_long n) {
  SlotOf<Host> *slot = host_slot(x, n);
  if (slot && flag_get(slot->ready)) host_defer_window(x, host_front_step<Host>, n - 1);
}

// "dblclick": the first occupied slot, if it is ready.
template <HostRecord Host>
void host_dblclick(Host *x) {
  long count = word_get(x->slotCount);
  for (long i = 0; i < count; ++i) {
    SlotOf<Host> *slot = x->slots[i];
    if (!slot->patcher) continue;
    if (flag_get(slot->ready)) host_defer_window(x, host_front_step<Host>, i);
    return;
  }
}

// "wclose" n
template <HostRecord Host>
void host_wclose(Host *x, t_atom_long n) {
  host_defer_window(x, host_close_step<Host>, static_cast<long>(n) - 1);
}
