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
  t_int32 slot;     // 0 without a host
  t_object *host;   // patchpool~ or patchchain~, or null
};

t_class *slot_class;

PoolClient client(PoolSlot *x) { return {x->host, x->slot}; }

void slot_int(PoolSlot *x, t_atom_long n) {
  static t_symbol *const setBusy = gensym("set_patch_busy");
  static t_symbol *const setOn = gensym("set_patch_on");
  poolclient_slot_call(client(x), setBusy, n);
  poolclient_slot_call(client(x), setOn, n);
}

void slot_bang(PoolSlot *x) {
  if (x->slot != 0) outlet_int(x->indexOutlet, x->slot);
}

// Through the clock, so the deletion never runs inside a message the patch is still handling.
void slot_delete(PoolSlot *x) { clock_set(x->deleteClock, 0); }
void slot_delete_tick(PoolSlot *x) { poolclient_delete_slot(client(x)); }

void *slot_new(t_atom_long value) {
  auto *x = static_cast<PoolSlot *>(object_alloc(slot_class));
  if (!x) return nullptr;
  x->indexOutlet = intout(x);
  x->deleteClock = clock_new(x, LOOM_METHOD(slot_delete_tick));
  PoolClient found = poolclient_find();
  x->host = found.host;
  x->slot = static_cast<t_int32>(found.slot);
  slot_int(x, value);
  return x;
}

void slot_free(PoolSlot *x) {
  if (x->deleteClock) object_free(x->deleteClock);
}

void slot_assist(PoolSlot *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_INLET ? "Busy / On (0 or 1), Bang for Index" : "Patch Index");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("pool.slot~", LOOM_METHOD(slot_new), LOOM_METHOD(slot_free), sizeof(PoolSlot), nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(slot_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(slot_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(slot_bang), "loadbang", 0);
  class_addmethod(c, LOOM_METHOD(slot_delete), "delete", 0);
  class_addmethod(c, LOOM_METHOD(slot_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  gensym("deletepatch");
  slot_class = c;
  return 0;
}
