// Subpatcher boxes (`p name`) and the `inlet` and `outlet` boxes inside them, through which
// messages and signals pass between a subpatcher and the patcher around it.
#include <algorithm>
#include <atomic>

#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

// `inlet` and `outlet` boxes. `owner` is the subpatcher box they belong to, `index` their
// place among its inlets or outlets.
struct t_portbox {
  t_object pb_ob;
  void *pb_outlet;  // an inlet box's outlet into the subpatcher
  t_object *pb_owner;
  long pb_index;
};

struct SubpatcherData {
  t_object *inner = nullptr;
  std::vector<t_portbox *> inlets;   // inlet boxes, left to right
  std::vector<t_portbox *> outlets;  // outlet boxes, left to right
  std::vector<void *> myOutlets;     // the box's own outlets, left to right
};

struct t_subpatcher {
  t_object sp_ob;
  long sp_inlet;  // proxy_getinlet's location
  SubpatcherData *sp_data;
};

t_class *subpatcherClass = nullptr;
t_class *inletClass = nullptr;
t_class *outletClass = nullptr;

t_subpatcher *as_subpatcher(t_object *x) {
  return subpatcherClass && x && object_valid(x) && x->o_class == subpatcherClass
             ? reinterpret_cast<t_subpatcher *>(x)
             : nullptr;
}

t_portbox *as_port(t_object *x, t_class *c) {
  return c && x && object_valid(x) && x->o_class == c ? reinterpret_cast<t_portbox *>(x) : nullptr;
}

// Inlet and outlet boxes of `inner`, ordered by position from left to right (then top to
// bottom, then the order they were made).
std::vector<t_portbox *> ports_of(t_object *inner, t_class *c) {
  struct Found {
    t_portbox *port;
    double x, y;
  };
  std::vector<Found> found;
  if (PatcherData *d = patcher_data(inner))
    for (Box *b = d->first; b; b = b->next)
      if (t_portbox *port = as_port(b->object, c)) found.push_back({port, b->x, b->y});
  std::stable_sort(found.begin(), found.end(),
                   [](const Found &a, const Found &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::vector<t_portbox *> ports;
  for (const Found &f : found) ports.push_back(f.port);
  return ports;
}

t_subpatcher *subpatcher_alloc(t_object *inner) {
  auto *x = static_cast<t_subpatcher *>(object_alloc(subpatcherClass));
  if (!x) {
    if (inner) object_free(inner);
    return nullptr;
  }
  auto *d = new SubpatcherData;
  x->sp_data = d;
  d->inner = inner;
  d->inlets = ports_of(inner, inletClass);
  d->outlets = ports_of(inner, outletClass);
  long inletCount = std::max<long>(1, static_cast<long>(d->inlets.size()));
  for (long i = inletCount - 1; i >= 1; --i) proxy_new(x, i, &x->sp_inlet);
  d->myOutlets.resize(d->outlets.size());
  for (long i = static_cast<long>(d->outlets.size()) - 1; i >= 0; --i)
    d->myOutlets[i] = outlet_new(x, nullptr);
  for (size_t i = 0; i < d->inlets.size(); ++i) {
    d->inlets[i]->pb_owner = &x->sp_ob;
    d->inlets[i]->pb_index = static_cast<long>(i);
  }
  // A `receive` inside may already be delivering through an outlet box, from a worker thread:
  // the owner is set last, so that one who sees it sees the rest of the box made.
  for (size_t i = 0; i < d->outlets.size(); ++i) {
    d->outlets[i]->pb_index = static_cast<long>(i);
    std::atomic_ref<t_object *>(d->outlets[i]->pb_owner).store(&x->sp_ob, std::memory_order_release);
  }
  return x;
}

// Typed into a box, `p name` is a new, empty subpatcher.
void *subpatcher_create(t_symbol *, long argc, t_atom *argv) {
  std::string title = argc > 0 ? atoms_text(argc, argv) : "p";
  t_object *inner = patcher_new(title);
  return inner ? subpatcher_alloc(inner) : nullptr;
}

void subpatcher_free(t_subpatcher *x) {
  SubpatcherData *d = x->sp_data;
  if (!d) return;
  if (d->inner) object_free(d->inner);
  delete d;
  x->sp_data = nullptr;
}

void subpatcher_anything(t_subpatcher *x, t_symbol *s, long argc, t_atom *argv) {
  long inlet = proxy_getinlet(&x->sp_ob);
  SubpatcherData *d = x->sp_data;
  if (inlet < 0 || inlet >= static_cast<long>(d->inlets.size())) return;
  if (t_portbox *port = as_port(&d->inlets[inlet]->pb_ob, inletClass))
    outlet_message(port->pb_outlet, s, argc, argv);
}

void *subpatcher_subpatcher(t_subpatcher *x, long index, void *) {
  return index == 0 && x->sp_data ? x->sp_data->inner : nullptr;
}

void *inlet_box_create(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_portbox *>(object_alloc(inletClass));
  if (x) x->pb_outlet = outlet_new(x, nullptr);
  return x;
}

void *outlet_box_create(t_symbol *, long, t_atom *) { return object_alloc(outletClass); }

// What reaches an outlet box leaves the subpatcher box through the matching outlet.
void outlet_box_anything(t_portbox *x, t_symbol *s, long argc, t_atom *argv) {
  t_subpatcher *owner =
      as_subpatcher(std::atomic_ref<t_object *>(x->pb_owner).load(std::memory_order_acquire));
  if (!owner || x->pb_index >= static_cast<long>(owner->sp_data->myOutlets.size())) return;
  outlet_message(owner->sp_data->myOutlets[x->pb_index], s, argc, argv);
}

}  // namespace

t_object *subpatcher_box_new(t_object *inner) {
  t_subpatcher *x = subpatcher_alloc(inner);
  return x ? &x->sp_ob : nullptr;
}

t_object *subpatcher_inner(t_object *x) {
  t_subpatcher *p = as_subpatcher(x);
  return p && p->sp_data ? p->sp_data->inner : nullptr;
}

bool signal_relay(t_object *x, long outlet, std::vector<Connection> &feeds) {
  feeds.clear();
  if (t_portbox *port = as_port(x, inletClass)) {
    if (outlet != 0) return false;
    if (as_subpatcher(port->pb_owner)) feeds.push_back({port->pb_owner, port->pb_index});
    return true;
  }
  if (t_subpatcher *p = as_subpatcher(x)) {
    SubpatcherData *d = p->sp_data;
    if (outlet < 0 || outlet >= static_cast<long>(d->outlets.size())) return false;
    if (as_port(&d->outlets[outlet]->pb_ob, outletClass)) feeds.push_back({&d->outlets[outlet]->pb_ob, 0});
    return true;
  }
  return false;
}

void register_subpatcher_classes() {
  subpatcherClass = class_new("p", LOOM_METHOD(subpatcher_create), LOOM_METHOD(subpatcher_free),
                              sizeof(t_subpatcher), nullptr, A_GIMME, 0);
  // Every message, "bang", "int", "float" and "list" included, reaches "anything" unchanged.
  class_addmethod(subpatcherClass, LOOM_METHOD(subpatcher_anything), "anything", A_GIMME, 0);
  class_addmethod(subpatcherClass, LOOM_METHOD(subpatcher_subpatcher), "subpatcher", A_CANT, 0);
  class_register(CLASS_BOX, subpatcherClass);

  inletClass =
      class_new("inlet", LOOM_METHOD(inlet_box_create), nullptr, sizeof(t_portbox), nullptr, A_GIMME, 0);
  class_register(CLASS_BOX, inletClass);

  outletClass =
      class_new("outlet", LOOM_METHOD(outlet_box_create), nullptr, sizeof(t_portbox), nullptr, A_GIMME, 0);
  class_addmethod(outletClass, LOOM_METHOD(outlet_box_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, outletClass);
}

}  // namespace loom::rt
