// pool.self~ [on] [busy]: lets a hosted patch drive its own slot's flags (mute as the inverse
// of on, busy), report them and its slot number, and delete its own slot.
#include <cstdio>

#include "loom/loom.h"
#include "poolclient.h"

namespace {

// The host and slot number are found once at creation and kept, so each later message acts on that
// same slot.
struct PoolSelf {
  t_object ob;
  void *indexOutlet;
  void *muteOutlet;
  void *busyOutlet;
  t_clock *deleteClock;
  t_int32 slotNumber;  // the host slot's number, 0 without a host
  t_object *host;   // patchpool~ or patchchain~, or null
};

t_class *pool_self_class;

struct Selectors {
  t_symbol *setOn, *setBusy, *getOn, *getBusy;
};
// Interned on the first call, which class registration makes, so message handlers only read the
// pointers.
const Selectors &selectors() {
  static const Selectors s{gensym("set_patch_on"), gensym("set_patch_busy"), gensym("get_patch_on"),
                           gensym("get_patch_busy")};
  return s;
}

PoolClient client(PoolSelf *x) { return {x->host, x->slotNumber}; }
void pool_self_set_busy(PoolSelf *x, t_atom_long n) {
  poolclient_slot_call(client(x), selectors().setBusy, n);
}
void pool_self_set_on(PoolSelf *x, t_atom_long n) { poolclient_slot_call(client(x), selectors().setOn, n); }
// Outside a host: busy 0 and mute 1.
void pool_self_send_busy(PoolSelf *x) {
  outlet_int(x->busyOutlet, poolclient_slot_call(client(x), selectors().getBusy) != 0);
}
void pool_self_send_mute(PoolSelf *x) {
  outlet_int(x->muteOutlet, poolclient_slot_call(client(x), selectors().getOn) == 0);
}

// The flag is read back from the host rather than echoed from n, so the outlet shows what the slot
// holds, reduced to 0 or 1.
void pool_self_busy(PoolSelf *x, t_atom_long n) {
  pool_self_set_busy(x, n);
  pool_self_send_busy(x);
}

void pool_self_mute(PoolSelf *x, t_atom_long n) {
  // Any nonzero n mutes: mute 5 asks for on = 0, and the outlet then sends 1.
  pool_self_set_on(x, n == 0 ? 1 : 0);
  pool_self_send_mute(x);
}

// The same number goes to both flags, so flags 1 makes the slot busy and on, reported as busy 1
// and mute 0.
void pool_self_flags(PoolSelf *x, t_atom_long n) {
  pool_self_set_busy(x, n);
  pool_self_set_on(x, n);
  pool_self_send_busy(x);
  pool_self_send_mute(x);
}

void pool_self_bang(PoolSelf *x) {
  pool_self_send_busy(x);
  pool_self_send_mute(x);
  // The slot number leaves last, from the leftmost outlet, once busy and mute have been sent; 0
  // means no host and sends nothing.
  if (x->slotNumber != 0) outlet_int(x->indexOutlet, x->slotNumber);
}

// The deletion goes through the clock so that it never runs inside a message the patch is
// still handling.
void pool_self_delete(PoolSelf *x) { clock_set(x->deleteClock, 0); }
void pool_self_delete_tick(PoolSelf *x) { poolclient_delete_slot(client(x)); }

void *pool_self_new(t_atom_long on, t_atom_long busy) {
  auto *x = static_cast<PoolSelf *>(object_alloc(pool_self_class));
  if (!x) return nullptr;
  // Outlets are made from right to left, which puts busy rightmost and the index leftmost.
  x->busyOutlet = intout(x);
  x->muteOutlet = intout(x);
  x->indexOutlet = intout(x);
  x->deleteClock = clock_new(x, LOOM_METHOD(pool_self_delete_tick));
  PoolClient found = poolclient_find();
  x->host = found.host;
  x->slotNumber = static_cast<t_int32>(found.slot);
  // Must follow the two stores above, because client() reads them. Omitted arguments arrive as 0,
  // so an object without arguments switches its slot off, while pool.self~ 1 leaves it on and not
  // busy.
  pool_self_set_busy(x, busy);
  pool_self_set_on(x, on);
  return x;
}

void pool_self_free(PoolSelf *x) {
  // The clock carries x, so it has to go before x does, or a pending delete could fire on a freed
  // object.
  if (x->deleteClock) object_free(x->deleteClock);
}

void pool_self_assist(PoolSelf *, void *, long which, long index, char *text) {
  static const char *const outlets[] = {"Patch Index", "Mute Status", "Busy Status"};
  if (which == ASSIST_INLET)
    std::snprintf(text, ASSIST_STRING_MAX, "Set Mute / Busy / Flags, Bang for Report");
  else if (index >= 0 && index < 3)
    std::snprintf(text, ASSIST_STRING_MAX, "%s", outlets[index]);
}

}  // namespace

// loadbang shares the bang handler, so a patch receives its flags and slot number once it has
// loaded.
LOOM_MODULE_MAIN {
  t_class *c = class_new("pool.self~", LOOM_METHOD(pool_self_new), LOOM_METHOD(pool_self_free),
                         sizeof(PoolSelf), nullptr, A_DEFLONG, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_self_busy), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_self_busy), "busy", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_self_mute), "mute", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_self_flags), "flags", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pool_self_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(pool_self_bang), "loadbang", 0);
  class_addmethod(c, LOOM_METHOD(pool_self_delete), "delete", 0);
  class_addmethod(c, LOOM_METHOD(pool_self_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  gensym("deletepatch");
  selectors();
  pool_self_class = c;
  return 0;
}
