// For objects that take every message through one routine of (object, selector, atoms): the
// typed "int", "float" and "bang" methods that hand their message on to it, and the bound on
// the atoms an outlet can pass.
#pragma once

#include <climits>

#include "loom/loom.h"

template <typename X, void (*Any)(X *, t_symbol *, long, t_atom *)>
void any_message_int(X *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  Any(x, gensym("int"), 1, &a);
}

template <typename X, void (*Any)(X *, t_symbol *, long, t_atom *)>
void any_message_float(X *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  Any(x, gensym("float"), 1, &a);
}

template <typename X, void (*Any)(X *, t_symbol *, long, t_atom *)>
void any_message_bang(X *x) {
  Any(x, gensym("bang"), 0, nullptr);
}

// Outlets take at most SHRT_MAX atoms per message; a longer one is refused with a line in the
// log rather than cut to a wrong count.
inline bool any_message_fits(t_object *x, long argc) {
  if (argc <= SHRT_MAX) return true;
  object_error(x, "a message of %ld atoms is longer than the %d that can be sent", argc, SHRT_MAX);
  return false;
}
