/*
 * Keeps a name and the buffer~ bound to it as two atomics: setting stores both, claiming checks
 * them again and counts the reader in, releasing counts it out.
 */
#include "buffer_ref.h"

namespace loom::rt::signal {

void buffer_ref_set(BufferRef &r, t_symbol *name) {
  __atomic_store_n(&r.name, name, __ATOMIC_RELEASE);
  t_object *bound = name ? name->s_thing : nullptr;
  t_buffer_obj *b = bound && object_classname(bound) == gensym("buffer~")
                        ? reinterpret_cast<t_buffer_obj *>(bound)
                        : nullptr;
  __atomic_store_n(&r.buffer, b, __ATOMIC_RELEASE);
}

t_buffer_obj *buffer_ref_claim(BufferRef &r) {
  t_buffer_obj *b = __atomic_load_n(&r.buffer, __ATOMIC_ACQUIRE);
  // A buffer~ leaves its name before it is freed.
  t_symbol *name = __atomic_load_n(&r.name, __ATOMIC_ACQUIRE);
  if (!b || !name || __atomic_load_n(&name->s_thing, __ATOMIC_ACQUIRE) != &b->b_obj) return nullptr;
  // Counted before b_valid is read: testing first would leave a gap where the buffer~ turns
  // invalid with no reader on record.
  loom_atomic_add32(&b->b_inuse, 1);
  if (__atomic_load_n(&b->b_valid, __ATOMIC_SEQ_CST)) return b;
  loom_atomic_add32(&b->b_inuse, -1);
  return nullptr;
}

void buffer_ref_release(t_buffer_obj *b) {
  if (b) loom_atomic_add32(&b->b_inuse, -1);
}

}  // namespace loom::rt::signal
