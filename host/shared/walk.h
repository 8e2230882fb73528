// The walk over a hosted patcher and its subpatchers, and the steps the hosts take on it:
// claiming the patchers, (dis)connecting the message `in` and `out` objects, and finding the
// `in` objects of one number that a message is delivered to.
#pragma once

#include <vector>

#include "common.h"

using WalkStep = void (*)(t_object *host, t_object *patcher, void *arg);

// Visits `patcher` and, depth first, every subpatcher of every box, passing over any patcher
// (and everything inside it) that is associated with an object other than `host`: that keeps
// a host out of the patches of a host nested inside its own.
void patch_walk(t_object *host, t_object *patcher, WalkStep step, void *arg);

// Associates every patcher that has no association yet with the host and makes it uneditable.
void patch_claim(t_object *host, t_object *patcher);

// A host's message ports: outlet i feeds the `in` objects numbered i + 1, and the `out`
// objects numbered j + 1 feed message outlet j.
struct MessagePorts {
  long msgInCount;
  void **msgInOutlets;
  long msgOutCount;
  void **msgOutlets;
};
void patch_connect_io(t_object *host, t_object *patcher, const MessagePorts &ports);
void patch_disconnect_io(t_object *host, t_object *patcher, const MessagePorts &ports);

// The outlets of every `in` object numbered `number` in the patcher and its subpatchers, in
// walk order. They are gathered before anything is sent through them: a message may end in
// the patcher being freed (its slot deleted or reloaded), and the walk must not go on through
// freed boxes.
std::vector<void *> patch_in_outlets(t_object *host, t_object *patcher, long number);
