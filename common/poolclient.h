// The client side of the patch hosts' query protocol, for objects placed inside patches that
// a patchpool~ or patchchain~ hosts.
//
// While a host loads a patch it binds ___PatchPool~___ to itself and ___PoolSlotIndex___ to
// the slot number, so an object's new function can find both; later it calls the host's named
// methods (registered as object-only methods) through getfn.
#pragma once

#include "loom/loom.h"

struct PoolClient {
  t_object *host;  // a patchpool~ or patchchain~, or null
  long slot;       // the 1-based slot number, 0 without a host
};

// In a new function: the host that is loading the patch being built, and the slot.
PoolClient poolclient_find();

// Whether the host is still a live patchpool~ or patchchain~ (checked before every call).
bool poolclient_has_host(const PoolClient &c);

// Host methods without a slot ("get_declared_sigins", "get_declared_sigouts", "get_sigins"):
// the result, or 0 without a host.
t_int poolclient_get(const PoolClient &c, t_symbol *selector);
// Slot methods ("get_patch_on", "get_outptrs_ptr", ...): called with the own slot number
// first; 0 (and nothing done) without a host or a slot number of at least 1.
t_int poolclient_slot_call(const PoolClient &c, t_symbol *selector);
t_int poolclient_slot_call(const PoolClient &c, t_symbol *selector, t_int arg);

// Asks the host to delete the own slot ("deletepatch" with the slot number), when there is a
// host. Call it from a clock, never inside a message the hosted patch is still handling.
void poolclient_delete_slot(const PoolClient &c);
