// The registry of named receivers. Hosted patches may send from worker threads, so the
// registry is locked; delivery happens outside the lock, from a copy, so that a receiver may
// send on or unbind while its message is delivered.
#include "objects/receivers.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct Receiver {
  t_object *owner;
  void *outlet;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<t_symbol *, std::vector<Receiver>> byName;
};

Registry &registry() {
  static Registry *r = new Registry;
  return *r;
}

bool still_bound(t_symbol *name, const Receiver &rc) {
  Registry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(name);
  if (it == r.byName.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const Receiver &b) { return b.owner == rc.owner && b.outlet == rc.outlet; });
}

}  // namespace

void receiver_bind(t_symbol *name, t_object *owner, void *outlet) {
  if (!name || !owner) return;
  Registry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.byName[name].push_back({owner, outlet});
}

void receiver_unbind(t_symbol *name, t_object *owner) {
  if (!name) return;
  Registry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(name);
  if (it == r.byName.end()) return;
  std::erase_if(it->second, [&](const Receiver &b) { return b.owner == owner; });
  if (it->second.empty()) r.byName.erase(it);
}

long send_to_name(t_symbol *name, t_symbol *s, long argc, t_atom *argv) {
  std::vector<Receiver> targets;
  {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    if (it != r.byName.end()) targets = it->second;
  }
  for (const Receiver &rc : targets)
    if (still_bound(name, rc)) outlet_message(rc.outlet, s, argc, argv);
  return static_cast<long>(targets.size());
}

}  // namespace loom::rt
