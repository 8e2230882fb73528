/*
 * Two global symbols yield the host and slot as a plain value, which the other functions take by
 * reference and never change. Queries look the selector up on the host and call the function found
 * with its real argument types; deletion goes out as an ordinary typed message instead.
 */
#include "poolclient.h"

namespace {

// A host method as the function it is: every one takes the host and pointer-sized words.
template <class Fn>
Fn as_function(method m) {
  // Fn must match the signature the method was written with, since this cast drops all type
  // checking.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(m));
}

bool is_host_class(t_symbol *name) {
  // Symbols are interned, so comparing pointers is comparing names.
  static t_symbol *const pool = gensym("patchpool~");
  static t_symbol *const chain = gensym("patchchain~");
  return name && (name == pool || name == chain);
}

}  // namespace

PoolClient poolclient_find() {
  static t_symbol *const hostSymbol = gensym("___PatchPool~___");
  static t_symbol *const slotSymbol = gensym("___PoolSlotIndex___");
  t_object *host = hostSymbol->s_thing;
  if (!host || !is_host_class(object_classname(host))) return {nullptr, 0};
  // The slot symbol's s_thing carries the number itself, not an object, so it is converted and
  // never dereferenced; unbound, it gives 0, which slot calls refuse.
  return {host, static_cast<long>(reinterpret_cast<t_int>(slotSymbol->s_thing))};
}

bool poolclient_has_host(const PoolClient &c) { return c.host && is_host_class(object_classname(c.host)); }

t_int poolclient_get(const PoolClient &c, t_symbol *selector) {
  if (!poolclient_has_host(c)) return 0;
  method m = getfn(c.host, selector);
  return m ? as_function<t_int (*)(t_object *)>(m)(c.host) : 0;
}

t_int poolclient_slot_call(const PoolClient &c, t_symbol *selector) {
  if (!poolclient_has_host(c) || c.slot < 1) return 0;
  method m = getfn(c.host, selector);
  return m ? as_function<t_int (*)(t_object *, t_int)>(m)(c.host, c.slot) : 0;
}

t_int poolclient_slot_call(const PoolClient &c, t_symbol *selector, t_int arg) {
  if (!poolclient_has_host(c) || c.slot < 1) return 0;
  method m = getfn(c.host, selector);
  return m ? as_function<t_int (*)(t_object *, t_int, t_int)>(m)(c.host, c.slot, arg) : 0;
}

void poolclient_delete_slot(const PoolClient &c) {
  static t_symbol *const deletepatch = gensym("deletepatch");
  if (!poolclient_has_host(c)) return;
  t_atom a;
  atom_setlong(&a, static_cast<t_atom_long>(c.slot));
  typedmess(c.host, deletepatch, 1, &a);
}
