/*
 * Visits a hosted patcher and the patchers nested in it, applying one step per level: claim it for
 * the host, link or unlink its message ports, or collect outlets of its `in` objects. patch_walk
 * does the recursion, and the exported functions differ in the step and argument they hand it.
 * Disconnecting has to come before the patcher is freed and needs the same ports as connecting,
 * since it repeats the same matching to find the links.
 */
#include "walk.h"

namespace {

t_object *association(t_object *patcher) {
  // Starts null, so a patcher that writes no answer counts as unassociated.
  void *assoc = nullptr;
  object_method(patcher, host_symbols().getassoc, &assoc);
  return static_cast<t_object *>(assoc);
}

// Calls fn(box object, class name) for every box of one patcher level.
template <class Fn>
void for_each_box(t_object *patcher, Fn fn) {
  for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
    t_object *obj = jbox_get_object(box);
    if (obj) fn(obj, jbox_get_maxclass(box));
  }
}

t_inout *as_inout(t_object *obj) { return reinterpret_cast<t_inout *>(obj); }

enum class Link { Connect, Disconnect };

struct IoArg {
  const MessagePorts *ports;
  Link link;
};

void io_step(t_object *, t_object *patcher, void *argp) {
  const IoArg &arg = *static_cast<IoArg *>(argp);
  const MessagePorts &p = *arg.ports;
  const HostSymbols &sy = host_symbols();
  auto link = [&](void *from, void *to) {
    if (arg.link == Link::Connect)
      outlet_add(from, to);
    else
      outlet_rm(from, to);
  };
  for_each_box(patcher, [&](t_object *obj, t_symbol *cls) {
    if (cls != sy.in && cls != sy.out) return;
    long n = as_inout(obj)->io_number;
    // Port numbers start at 1, the arrays at 0: with msgInCount 2, `in` 2 links to msgInOutlets[1]
    // and `in` 3 stays unlinked.
    if (cls == sy.in && n >= 1 && n <= p.msgInCount)
      link(p.msgInOutlets[n - 1], as_inout(obj)->io_outlet);
    else if (cls == sy.out && n >= 1 && n <= p.msgOutCount)
      link(as_inout(obj)->io_outlet, p.msgOutlets[n - 1]);
  });
}

struct InOutlets {
  long number;
  std::vector<void *> outlets;
};

void in_outlets_step(t_object *, t_object *patcher, void *argp) {
  InOutlets &found = *static_cast<InOutlets *>(argp);
  t_symbol *in = host_symbols().in;
  for_each_box(patcher, [&](t_object *obj, t_symbol *cls) {
    // Objects sharing a number are all kept, an outer level before those nested in it.
    if (cls == in && as_inout(obj)->io_number == found.number) found.outlets.push_back(as_inout(obj)->io_outlet);
  });
}

void claim_step(t_object *host, t_object *patcher, void *) {
  const HostSymbols &sy = host_symbols();
  // patch_walk has already turned away another host's patchers, so an association found here is
  // this host's own.
  if (!association(patcher)) object_method(patcher, sy.setassoc, host);
  object_method(patcher, sy.noedit, reinterpret_cast<void *>(static_cast<t_int>(1)));
}

}  // namespace

void patch_walk(t_object *host, t_object *patcher, WalkStep step, void *arg) {
  t_object *assoc = association(patcher);
  // Ends this branch, nested patchers included; a patcher with no association is still visited.
  if (assoc && assoc != host) return;
  step(host, patcher, arg);
  for_each_box(patcher, [&](t_object *obj, t_symbol *) {
    long index = 0;
    // `index` carries the position between calls, so an object holding several patchers yields
    // them in turn until null.
    while (void *sub = object_subpatcher(obj, &index, arg))
      patch_walk(host, static_cast<t_object *>(sub), step, arg);
  });
}

void patch_claim(t_object *host, t_object *patcher) { patch_walk(host, patcher, claim_step, nullptr); }

void patch_connect_io(t_object *host, t_object *patcher, const MessagePorts &ports) {
  if (ports.msgInCount <= 0 && ports.msgOutCount <= 0) return;
  IoArg arg{&ports, Link::Connect};
  patch_walk(host, patcher, io_step, &arg);
}

void patch_disconnect_io(t_object *host, t_object *patcher, const MessagePorts &ports) {
  if (ports.msgInCount <= 0 && ports.msgOutCount <= 0) return;
  IoArg arg{&ports, Link::Disconnect};
  patch_walk(host, patcher, io_step, &arg);
}

std::vector<void *> patch_in_outlets(t_object *host, t_object *patcher, long number) {
  InOutlets found{number, {}};
  patch_walk(host, patcher, in_outlets_step, &found);
  return found.outlets;
}
