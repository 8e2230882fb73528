// Outlets: making them, and sending messages out of them depth first, cord by cord in the
// order the cords were made, then through every outlet they forward to.
#include <cstring>

#include "core/core.h"

namespace loom::rt {

void register_outlet(Outlet *o);

namespace {

// Deeper than this a message is taken to be going round a loop of cords. From the overflow
// until the outermost send returns, nothing more is sent: a loop that branches would
// otherwise run on for 2^depth steps below the cut.
constexpr int kMaxDepth = 512;
// More deliveries than this from one event (EventScope) are taken to be a loop that fans out,
// as a message box of two messages cabled to its own inlet does: 2^512 deliveries are no better
// than an endless loop. It is set well above uzi's longest run (2^24 bangs) into a chain of a
// couple of objects, since filling a table from one uzi is an everyday idiom (a few seconds of
// work at the most).
constexpr long kMostDeliveries = 1L << 25;
thread_local int depth = 0;
thread_local bool inEvent = false;
thread_local long deliveries = 0;  // within the current event, or the outermost send outside one
thread_local bool overflowReported = false;

void end_of_event() {
  overflowReported = false;
  deliveries = 0;
}

// True, with one log line per event, when a message must not go on.
bool going_round(Outlet *o) {
  const bool tooDeep = depth >= kMaxDepth;
  if (!tooDeep && deliveries < kMostDeliveries) return false;
  if (!overflowReported) {
    overflowReported = true;
    t_symbol *cls = o->owner ? o->owner->o_class->name : nullptr;
    std::string what = tooDeep ? "stack overflow"
                               : "more than " + std::to_string(kMostDeliveries) + " messages from one event";
    log_line(LogKind::Error, "loom: " + what + ": messages go round a loop" +
                                 (cls ? std::string(" through ") + cls->s_name : std::string()));
  }
  return true;
}

// A copy of a list (none for null) that stays put while the receivers change cords, usually
// on the stack.
template <typename T, size_t N>
struct Snapshot {
  T inlineItems[N];
  std::vector<T> heap;
  T *items;
  size_t size;
  explicit Snapshot(const std::vector<T> *from) : items(inlineItems), size(from ? from->size() : 0) {
    if (size > N) {
      heap = *from;
      items = heap.data();
    } else if (from) {
      std::copy(from->begin(), from->end(), inlineItems);
    }
  }
};

void send(Outlet *o, t_symbol *s, long argc, t_atom *argv) {
  if (overflowReported || going_round(o)) return;
  ++depth;
  // Read before the copy, so that a change after the copy is seen below.
  uint64_t generation = topology_generation();
  const Fanout *fanout = read_fanout(o);
  Snapshot<Connection, 8> cords(fanout ? &fanout->connections : nullptr);
  Snapshot<Outlet *, 4> forwards(fanout ? &fanout->forwards : nullptr);
  if (fanout) end_fanout_read();
  bool alive = true;
  for (size_t i = 0; i < cords.size && alive; ++i) {
    if (deliveries >= kMostDeliveries && going_round(o)) break;
    // Something changed the cords: check the outlet and the cord before using them.
    if (topology_generation() != generation) {
      alive = outlet_alive(o);
      if (!alive || !cord_made(o, cords.items[i]) || !object_valid(cords.items[i].to)) continue;
    }
    ++deliveries;
    deliver(cords.items[i].to, cords.items[i].inlet, s, argc, argv);
  }
  for (size_t i = 0; i < forwards.size && alive; ++i) {
    if (topology_generation() != generation) {
      alive = outlet_alive(o);
      if (!alive || !forward_made(o, forwards.items[i]) || !outlet_alive(forwards.items[i])) continue;
    }
    send(forwards.items[i], s, argc, argv);
  }
  if (--depth == 0 && !inEvent) end_of_event();
}

void *make_outlet(void *x, const char *type) {
  auto *owner = static_cast<t_object *>(x);
  ObjectData *d = nullptr;
  if (owner && !(d = object_data(owner))) {
    error("loom: outlet_new: not a live object");
    return nullptr;
  }
  auto *o = new Outlet{owner, type ? gensym(type) : nullptr, type && std::strcmp(type, "signal") == 0};
  // Each outlet goes left of the ones made before, so objects make them right to left.
  if (d) d->outlets.insert(d->outlets.begin(), o);
  register_outlet(o);
  topology_changed();
  return o;
}

void send_checked(void *outlet, t_symbol *s, long argc, t_atom *argv) {
  if (outlet && s) send(static_cast<Outlet *>(outlet), s, argc, argv);
}

}  // namespace

EventScope::EventScope() : outermost_(depth == 0 && !inEvent) {
  if (outermost_) inEvent = true;
}

EventScope::~EventScope() {
  if (!outermost_) return;
  inEvent = false;
  end_of_event();
}

long outlet_count(t_object *x) {
  ObjectData *d = object_data(x);
  return d ? static_cast<long>(d->outlets.size()) : 0;
}

Outlet *outlet_at(t_object *x, long outlet) {
  ObjectData *d = object_data(x);
  if (!d || outlet < 0 || outlet >= static_cast<long>(d->outlets.size())) return nullptr;
  return d->outlets[outlet];
}

bool is_signal_outlet(t_object *x, long outlet) {
  Outlet *o = outlet_at(x, outlet);
  return o && o->signal;
}

}  // namespace loom::rt

using namespace loom::rt;

void *outlet_new(void *x, const char *type) { return make_outlet(x, type); }
void *bangout(void *x) { return make_outlet(x, "bang"); }
void *intout(void *x) { return make_outlet(x, "int"); }
void *floatout(void *x) { return make_outlet(x, "float"); }
void *listout(void *x) { return make_outlet(x, "list"); }

void *outlet_bang(void *o) {
  send_checked(o, syms().bang, 0, nullptr);
  return nullptr;
}

void *outlet_int(void *o, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  send_checked(o, syms().int_, 1, &a);
  return nullptr;
}

void *outlet_float(void *o, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  send_checked(o, syms().float_, 1, &a);
  return nullptr;
}

void *outlet_list(void *o, t_symbol *, short ac, t_atom *av) {
  send_checked(o, syms().list, av ? ac : 0, av);
  return nullptr;
}

void *outlet_anything(void *o, t_symbol *s, short ac, t_atom *av) {
  if (o && !s) {
    error("loom: outlet_anything: no selector");
    return nullptr;
  }
  send_checked(o, s, av ? ac : 0, av);
  return nullptr;
}
