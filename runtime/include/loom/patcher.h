// Patchers, boxes and the patch walk.
#pragma once

#include "loom/object.h"

LOOM_C_BEGIN

// Loads a patcher file found in folder `path` (see path.h); #1..#9 in its boxes take argv.
// Returns the new top patcher object, or null (with the reason in the log).
void *intload(const char *name, short path, t_symbol *msg, short argc, t_atom *argv, short couldedit);
long ispatcher(t_object *x);

// The index-th subpatcher of an object (a subpatcher box, or any object with a "subpatcher"
// method, which receives (x, index, arg)); advances *index. Null when there are no more.
void *object_subpatcher(void *x, long *index, void *arg);

t_object *jpatcher_get_firstobject(t_object *patcher);  // the first box, or null
t_object *jbox_get_nextobject(t_object *box);
t_object *jbox_get_object(t_object *box);
t_symbol *jbox_get_maxclass(t_object *box);  // the class name of the box's object
t_max_err jpatcher_set_title(t_object *patcher, t_symbol *title);
// Patcher methods reachable with object_method: "getassoc" (x, void **result), "setassoc" (x, obj),
// "noedit" (x, flag), "wclose" (x), "front" (x).

// The records of `in` N and `out` N, read by patch hosts: the number the object was made
// with and the outlet through which its messages leave.
typedef struct _inout {
  t_object io_ob;
  long io_number;
  void *io_outlet;
} t_inout;

LOOM_C_END
