// pool.slot~ [value]: the compact slot-state object of a hosted patch. One number sets both
// busy and on; bang reports the slot number; "delete" deletes the own slot.
#include <cstdio>

#include "loom/loom.h"
#include "poolclient.h"

namespace {

struct PoolSlot {
  t_object ob;
  void *indexOutlet;
  t_clock *deleteClock;
  t_int32 slotNumber;  // the host slot's number, 0 without a host
  t_object *host;   // patchpool~ or patchchain~, or null
};

t_class *pool_slot_class;

PoolClient client(PoolSlot *x) { return {x->host, x->slotNumber}; }

void pool_slot_int(PoolSlot *x, t_atom_long n) {
  static t_symbol *const setBusy = gensym("set_patch_busy");
  static t_symbol *const setOn = gensym("set_patch_on");
  poolclient_slot_call(client(x), setBusy, n);
  poolclient_slot_call(client(x), setOn, n);
}

void pool_slot_bang(PoolSlot *x) {
  if (x->slotNumber != 0) outlet_int(x->indexOutlet, x->slotNumber);
}

// Through the clock, so the deletion never runs inside a message the patch is still handling.
void pool_slot_delete(PoolSlot *x) { clock_set(x->deleteClock, 0); }
void pool_slot_delete_tick(PoolSlot *x) { poolclient_delete_slot(client(x)); }

void *pool_slot_new(t_atom_long value) {
  auto *x = static_cast<PoolSlot *>(object_alloc(pool_slot_class));
  if (!x) return nullptr;
  x->indexOutlet = intout(x);
  x->deleteClock = clock_new(x, LOOM_METHOD(pool_slot_delete_tick));
  PoolClient found = poolclient_find();
  x->host = found.host;
  x->slotNumber = static_cast<t_int32>(found.slot);
  pool_slot_int(x, value);
  return x;
}

void pool_slot_free(PoolSlot *x) {
  if (x->deleteClock) object_free(x->deleteClock);
}

void pool_slot_assist(PoolSlot *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_INLET ? "Busy / On (0 or 1), Bang for Index" : "Patch Index");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("pool.slot~", LOOM_METHOD(pool_slot_new), LOOM_METHOD(pool_slot_free),
                         sizeof(PoolSlot), nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_slot_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_slot_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(pool_slot_bang), "loadbang", 0);
  class_addmethod(c, LOOM_METHOD(pool_slot_delete), "delete", 0);
  class_addmethod(c, LOOM_METHOD(pool_slot_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  gensym("deletepatch");
  pool_slot_class = c;
  return 0;
}
