// Patch cords and outlet forwards: making and breaking them, the reverse index that lets an
// object's teardown find the cords into it, and the registry of live outlets.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "core/core.h"

namespace loom::rt {

namespace {

// Cords and forwards are stored on the sending outlet and mirrored here by receiver. A cord in an
// outlet's connections has an entry in incoming, and a forward has one in forwardedFrom, so code
// that changes one side must change the other. Teardown uses these reverse tables to remove
// pointers to an object or outlet before it goes. The mutex is recursive because teardown_ports
// and free_if_ownerless_outlet call forget_outlet while holding it. The generation number lets
// readers notice that the topology has changed.
struct Topology {
  std::recursive_mutex mutex;
  std::unordered_set<const void *> outlets;                           // every live outlet
  std::unordered_set<const void *> ownerless;                         // outlets made without an object
  std::unordered_map<t_object *, std::vector<Outlet *>> incoming;     // one entry per cord into the object
  std::unordered_map<Outlet *, std::vector<Outlet *>> forwardedFrom;  // outlet -> outlets forwarding to it
};

Topology &topo() {
  static Topology *t = new Topology;
  return *t;
}

std::atomic<uint64_t> generation{0};

// Removes one match and leaves other copies, which keeps the count right in incoming: with {A, A,
// B}, breaking one of A's two cords leaves {A, B}.
template <typename T>
void erase_one(std::vector<T> &v, const T &value) {
  auto it = std::find(v.begin(), v.end(), value);
  if (it != v.end()) v.erase(it);
}

// The distinct outlets with cords into x.
std::vector<Outlet *> sources_of(Topology &t, t_object *x) {
  auto it = t.incoming.find(x);
  if (it == t.incoming.end()) return {};
  // A copy, so callers may change incoming while they walk the result. An outlet with cords to two
  // inlets of x is listed twice there but returned once.
  std::vector<Outlet *> sources = it->second;
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  return sources;
}

// The copy of an outlet's fanout that each sending thread is reading, if any: a copy that one
// of them names is not freed.
struct Readers {
  std::mutex mutex;
  std::vector<std::atomic<const Fanout *> *> slots;
};

Readers &readers() {
  static Readers *r = new Readers;
  return *r;
}

struct ReaderSlot {
  std::atomic<const Fanout *> reading{nullptr};
  ReaderSlot() {
    std::lock_guard<std::mutex> lock(readers().mutex);
    readers().slots.push_back(&reading);
  }
  ~ReaderSlot() {
    std::lock_guard<std::mutex> lock(readers().mutex);
    erase_one(readers().slots, &reading);
  }
};

thread_local ReaderSlot readerSlot;

// Frees the replaced copies of o's fanout that no thread is reading; the others wait for a
// later change of o, or for o to be freed.
void free_unread(Outlet *o) {
  if (o->retired.empty()) return;
  Readers &r = readers();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(o->retired, [&](const Fanout *f) {
    bool read =
        std::any_of(r.slots.begin(), r.slots.end(), [f](const auto *slot) { return slot->load() == f; });
    if (!read) delete f;
    return !read;
  });
}

// Caller holds the lock, having changed o's cords or forwards. A reader names the copy in its
// slot before it checks that the copy is still the one published, and the slots are read
// after the exchange, so a replaced copy that no slot names can no longer be read.
void publish(Outlet *o) {
  const Fanout *fresh =
      o->connections.empty() && o->forwards.empty() ? nullptr : new Fanout{o->connections, o->forwards};
  if (const Fanout *old = o->published.exchange(fresh)) o->retired.push_back(old);
  free_unread(o);
}

// Follows forwards depth first. The recursion ends because outlet_add refuses loops.
bool reaches(Outlet *from, Outlet *target) {
  if (from == target) return true;
  for (Outlet *f : from->forwards)
    if (reaches(f, target)) return true;
  return false;
}

}  // namespace

// Acquire here pairs with the release in topology_changed: whoever sees the new number also sees
// the changes made before it.
uint64_t topology_generation() { return generation.load(std::memory_order_acquire); }
void topology_changed() { generation.fetch_add(1, std::memory_order_acq_rel); }

// Looks up the address without reading through it, so a pointer to an outlet already freed can be
// asked about.
bool outlet_alive(Outlet *o) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  return t.outlets.count(o) != 0;
}

const Fanout *read_fanout(Outlet *o) {
  const Fanout *f = o->published.load(std::memory_order_acquire);
  if (!f) return nullptr;  // a cord connected meanwhile is one made after this read
  std::atomic<const Fanout *> &slot = readerSlot.reading;
  for (;;) {
    slot.store(f);
    const Fanout *now = o->published.load();
    if (now == f) return f;
    if (!now) {
      slot.store(nullptr, std::memory_order_release);
      return nullptr;
    }
    f = now;
  }
}

void end_fanout_read() { readerSlot.reading.store(nullptr, std::memory_order_release); }

bool cord_made(Outlet *o, const Connection &c) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  return std::any_of(o->connections.begin(), o->connections.end(),
                     [&](const Connection &k) { return k.to == c.to && k.inlet == c.inlet; });
}

bool forward_made(Outlet *o, Outlet *f) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  return std::find(o->forwards.begin(), o->forwards.end(), f) != o->forwards.end();
}

void register_outlet(Outlet *o) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  t.outlets.insert(o);
  if (!o->owner) t.ownerless.insert(o);
}

// Accepts a pointer to anything, since it is treated as an Outlet only after it is found in the
// ownerless set. False means that nothing was freed.
bool free_if_ownerless_outlet(void *p) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  if (!t.ownerless.count(p)) return false;
  forget_outlet(static_cast<Outlet *>(p));
  return true;
}

void forget_outlet(Outlet *o) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (const Connection &c : o->connections) erase_one(t.incoming[c.to], o);
  for (Outlet *f : o->forwards) erase_one(t.forwardedFrom[f], o);
  auto from = t.forwardedFrom.find(o);
  if (from != t.forwardedFrom.end()) {
    for (Outlet *src : from->second) {
      erase_one(src->forwards, o);
      publish(src);
    }
    t.forwardedFrom.erase(from);
  }
  t.outlets.erase(o);
  t.ownerless.erase(o);
  delete o->published.load();
  for (const Fanout *f : o->retired) delete f;
  delete o;
  topology_changed();
}

void teardown_ports(t_object *x) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (Outlet *src : sources_of(t, x)) {
    std::erase_if(src->connections, [x](const Connection &c) { return c.to == x; });
    publish(src);
  }
  t.incoming.erase(x);
  ObjectData *d = data_of(x);
  for (Outlet *o : d->outlets) forget_outlet(o);
  d->outlets.clear();
  forget_inlets(x);
  topology_changed();
}

void shift_incoming(t_object *x, long index, long delta) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (Outlet *src : sources_of(t, x)) {
    for (Connection &c : src->connections)
      if (c.to == x && c.inlet >= index) c.inlet += delta;
    publish(src);
  }
}

void drop_incoming(t_object *x, long inlet) {
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (Outlet *src : sources_of(t, x)) {
    auto &cords = src->connections;
    for (auto it = cords.begin(); it != cords.end();) {
      if (it->to == x && it->inlet == inlet) {
        erase_one(t.incoming[x], src);
        it = cords.erase(it);
      } else {
        ++it;
      }
    }
    publish(src);
  }
}

bool connect(t_object *from, long outlet, t_object *to, long inlet, std::string *why) {
  auto fail = [why](const std::string &text) {
    if (why) *why = text;
    return false;
  };
  ObjectData *src = object_data(from);
  ObjectData *dst = object_data(to);
  if (!src || !dst) return fail("not a live object");
  if (outlet < 0 || outlet >= static_cast<long>(src->outlets.size()))
    return fail(std::string(from->o_class->name->s_name) + " has no outlet " + std::to_string(outlet));
  if (inlet < 0 || inlet >= static_cast<long>(dst->inlets.size()))
    return fail(std::string(to->o_class->name->s_name) + " has no inlet " + std::to_string(inlet));
  Outlet *o = src->outlets[outlet];
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (const Connection &c : o->connections)
    if (c.to == to && c.inlet == inlet) return true;  // one cord per pair, as in a patcher
  o->connections.push_back({to, inlet});
  publish(o);
  t.incoming[to].push_back(o);
  topology_changed();
  return true;
}

void disconnect(t_object *from, long outlet, t_object *to, long inlet) {
  ObjectData *src = object_data(from);
  if (!src || outlet < 0 || outlet >= static_cast<long>(src->outlets.size())) return;
  Outlet *o = src->outlets[outlet];
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  auto &cords = o->connections;
  auto it = std::find_if(cords.begin(), cords.end(),
                         [&](const Connection &c) { return c.to == to && c.inlet == inlet; });
  if (it == cords.end()) return;
  cords.erase(it);
  publish(o);
  erase_one(t.incoming[to], o);
  topology_changed();
}

}  // namespace loom::rt

using namespace loom::rt;

t_max_err outlet_add(void *from, void *to) {
  auto *a = static_cast<Outlet *>(from);
  auto *b = static_cast<Outlet *>(to);
  if (!from || !to || !outlet_alive(a) || !outlet_alive(b)) {
    error("loom: outlet_add: not an outlet");
    return MAX_ERR_INVALID_PTR;
  }
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  if (std::find(a->forwards.begin(), a->forwards.end(), b) != a->forwards.end()) return MAX_ERR_NONE;
  // A forward back into itself would send every message round for ever.
  if (reaches(b, a)) {
    error("loom: outlet_add: the outlets would forward to each other in a loop");
    return MAX_ERR_GENERIC;
  }
  a->forwards.push_back(b);
  publish(a);
  t.forwardedFrom[b].push_back(a);
  topology_changed();
  return MAX_ERR_NONE;
}

t_max_err outlet_rm(void *from, void *to) {
  auto *a = static_cast<Outlet *>(from);
  auto *b = static_cast<Outlet *>(to);
  if (!from || !to || !outlet_alive(a)) return MAX_ERR_INVALID_PTR;
  Topology &t = topo();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  auto it = std::find(a->forwards.begin(), a->forwards.end(), b);
  if (it == a->forwards.end()) return MAX_ERR_GENERIC;
  a->forwards.erase(it);
  publish(a);
  erase_one(t.forwardedFrom[b], a);
  topology_changed();
  return MAX_ERR_NONE;
}
