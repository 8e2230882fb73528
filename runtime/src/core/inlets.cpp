// Inlets: the object's own inlet, proxies, "inN"/"ftN" number inlets and typed inlets, and the
// delivery of a message arriving at an inlet.
#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "core/core.h"

namespace loom::rt {

namespace {

struct InletRegistry {
  std::mutex mutex;
  std::unordered_set<const void *> made;  // inlets made with the calls below, until freed
};

InletRegistry &registry() {
  static InletRegistry *r = new InletRegistry;
  return *r;
}

// New inlets go just right of the object's own inlet, so objects make them right to left;
// a signal object's signal inlets stay inlets 0 .. n-1 whichever it made first.
Inlet *add_inlet(void *x, InletKind kind, long number, t_symbol *type, long *stuffloc) {
  auto *ob = static_cast<t_object *>(x);
  ObjectData *d = object_data(ob);
  if (!d) {
    log_line(LogKind::Error, "loom: an inlet needs a live object");
    return nullptr;
  }
  auto *in = new Inlet{ob, kind, number, type, stuffloc};
  long pos = std::min(std::max(1L, d->signalInlets), static_cast<long>(d->inlets.size()));
  d->inlets.insert(d->inlets.begin() + pos, in);
  shift_incoming(ob, pos, +1);
  {
    InletRegistry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.made.insert(in);
  }
  topology_changed();
  return in;
}

// The number a number inlet takes from a message: "int"/"float" or a one-number "list".
const t_atom *single_number(t_symbol *s, long argc, const t_atom *argv) {
  const Syms &y = syms();
  if (argc < 1 || !argv || (argv[0].a_type != A_LONG && argv[0].a_type != A_FLOAT)) return nullptr;
  if (s == y.int_ || s == y.float_ || (s == y.list && argc == 1)) return argv;
  return nullptr;
}

}  // namespace

bool free_if_inlet(void *p) {
  {
    InletRegistry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.made.erase(p)) return false;
  }
  auto *in = static_cast<Inlet *>(p);
  t_object *owner = in->owner;
  ObjectData *d = data_of(owner);
  for (long i = 0; i < static_cast<long>(d->inlets.size()); ++i) {
    if (d->inlets[i] != in) continue;
    drop_incoming(owner, i);
    d->inlets.erase(d->inlets.begin() + i);
    shift_incoming(owner, i + 1, -1);
    break;
  }
  delete in;
  topology_changed();
  return true;
}

void forget_inlets(t_object *x) {
  ObjectData *d = data_of(x);
  InletRegistry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (Inlet *in : d->inlets) {
    r.made.erase(in);
    delete in;
  }
  d->inlets.clear();
}

long inlet_count(t_object *x) {
  ObjectData *d = object_data(x);
  return d ? static_cast<long>(d->inlets.size()) : 0;
}

bool is_signal_inlet(t_object *x, long inlet) {
  ObjectData *d = object_data(x);
  if (!d || inlet < 0 || inlet >= static_cast<long>(d->inlets.size())) return false;
  // z_dsp_setup keeps the object's own inlet as it is and counts it among the signal inlets.
  return inlet < d->signalInlets || d->inlets[inlet]->kind == InletKind::Signal;
}

void deliver(t_object *to, long inlet, t_symbol *s, long argc, t_atom *argv) {
  if (!to || !s) return;
  EventScope event;
  ObjectData *d = data_of(to);
  if (inlet < 0 || inlet >= static_cast<long>(d->inlets.size())) {
    log_object_error(to, "no inlet " + std::to_string(inlet));
    return;
  }
  const Inlet *in = d->inlets[inlet];
  const Syms &y = syms();
  long current = inlet;
  t_atom number;
  switch (in->kind) {
    case InletKind::Main:
    case InletKind::Signal:
      break;
    case InletKind::Proxy:
      current = in->number;
      if (in->stuffloc) *in->stuffloc = in->number;
      break;
    case InletKind::Int:
    case InletKind::Float: {
      // `type` holds the selector these inlets deliver: "inN" or "ftN".
      const t_atom *n = single_number(s, argc, argv);
      if (!n) {
        log_object_error(to, "inlet " + std::to_string(inlet) + " takes a number, not \"" + s->s_name + "\"");
        return;
      }
      number = *n;
      s = in->type;
      argc = 1;
      argv = &number;
      break;
    }
    case InletKind::Typed:
      if (!in->type || s == in->type) break;
      // A number into a list inlet is a list of one.
      if (in->type == y.list && (s == y.int_ || s == y.float_)) {
        s = y.list;
        break;
      }
      log_object_error(to, "inlet " + std::to_string(inlet) + " takes \"" + in->type->s_name + "\", not \"" +
                               s->s_name + "\"");
      return;
  }
  // Written only when it changes: an object that threads deliver to at once (the receivers of
  // a name that worker threads send to) is then only read, at the inlet they all use.
  long saved = d->currentInlet;
  if (saved != current) d->currentInlet = current;
  uint64_t generation = topology_generation();
  void *ignored = nullptr;
  dispatch(to, s, argc, argv, &ignored);
  // The message may have freed its receiver.
  if (saved != current && (topology_generation() == generation || object_valid(to)))
    data_of(to)->currentInlet = saved;
}

}  // namespace loom::rt

using namespace loom::rt;

void *inlet_new(void *x, const char *msg) {
  return add_inlet(x, InletKind::Typed, 0, msg ? gensym(msg) : nullptr, nullptr);
}

void *intin(void *x, short n) {
  if (n < 1) return error("loom: intin: inlet numbers start at 1"), nullptr;
  return add_inlet(x, InletKind::Int, n, gensym(("in" + std::to_string(n)).c_str()), nullptr);
}

void *floatin(void *x, short n) {
  if (n < 1) return error("loom: floatin: inlet numbers start at 1"), nullptr;
  return add_inlet(x, InletKind::Float, n, gensym(("ft" + std::to_string(n)).c_str()), nullptr);
}

void *proxy_new(void *x, long id, long *stuffloc) {
  return add_inlet(x, InletKind::Proxy, id, nullptr, stuffloc);
}

long proxy_getinlet(t_object *x) {
  if (!x) return 0;
  return data_of(x)->currentInlet;
}
