// The registry of named receivers. Hosted patches send from worker threads while the main
// thread may free a `receive`, so each binding counts the deliveries under way into it, by
// thread: an unbound binding takes no new delivery, and unbinding waits until no other thread
// is still delivering into it (the unbinding thread itself may be inside one, when a receiver's
// own chain unbinds or frees it). No lock is held through a delivery, so that a receiver may
// send on or unbind while its message is delivered, and crossed sends on two threads (A's chain
// sending to B, B's to A) cannot deadlock.
#include "objects/receivers.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct Binding {
  t_object *owner;
  void *outlet;
  bool bound = true;
  std::vector<std::pair<std::thread::id, long>> underway;  // deliveries in progress, by thread

  bool delivered_by_other_thread() const {
    std::thread::id self = std::this_thread::get_id();
    return std::any_of(underway.begin(), underway.end(), [&](const auto &u) { return u.first != self; });
  }
};

using BindingRef = std::shared_ptr<Binding>;

struct Registry {
  std::mutex mutex;
  std::condition_variable deliveryEnded;
  std::unordered_map<t_symbol *, std::vector<BindingRef>> byName;
};

Registry &registry() {
  static Registry *r = new Registry;
  return *r;
}

// Caller holds the lock. False when the binding was unbound since the targets were copied.
bool begin_delivery(Binding &b) {
  if (!b.bound) return false;
  std::thread::id self = std::this_thread::get_id();
  auto it =
      std::find_if(b.underway.begin(), b.underway.end(), [&](const auto &u) { return u.first == self; });
  if (it == b.underway.end())
    b.underway.emplace_back(self, 1);
  else
    ++it->second;
  return true;
}

// Caller holds the lock.
void end_delivery(Registry &r, Binding &b) {
  std::thread::id self = std::this_thread::get_id();
  auto it =
      std::find_if(b.underway.begin(), b.underway.end(), [&](const auto &u) { return u.first == self; });
  if (--it->second > 0) return;
  b.underway.erase(it);
  r.deliveryEnded.notify_all();
}

}  // namespace

void receiver_bind(t_symbol *name, t_object *owner, void *outlet) {
  if (!name || !owner) return;
  Registry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.byName[name].push_back(std::make_shared<Binding>(Binding{owner, outlet, true, {}}));
}

void receiver_unbind(t_symbol *name, t_object *owner) {
  if (!name) return;
  Registry &r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  auto it = r.byName.find(name);
  if (it == r.byName.end()) return;
  std::vector<BindingRef> gone;
  std::erase_if(it->second, [&](const BindingRef &b) {
    if (b->owner != owner) return false;
    b->bound = false;
    gone.push_back(b);
    return true;
  });
  if (it->second.empty()) r.byName.erase(it);
  auto underway = [&] {
    return std::any_of(gone.begin(), gone.end(),
                       [](const BindingRef &b) { return b->delivered_by_other_thread(); });
  };
  if (!underway()) return;
  // A delivery under way may be making boxes, which needs "#P": this thread may hold it, when
  // a box being made frees a receive. It is lent out, and taken back outside the registry's lock.
  lock.unlock();
  PatcherBindingLent lent;
  lock.lock();
  r.deliveryEnded.wait(lock, [&] { return !underway(); });
  lock.unlock();
}

long receiver_count(t_symbol *name) {
  Registry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? 0 : static_cast<long>(it->second.size());
}

long send_to_name(t_symbol *name, t_symbol *s, long argc, t_atom *argv) {
  Registry &r = registry();
  std::vector<BindingRef> targets;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    if (it != r.byName.end()) targets = it->second;
  }
  for (const BindingRef &b : targets) {
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      if (!begin_delivery(*b)) continue;
    }
    outlet_message(b->outlet, s, argc, argv);
    std::lock_guard<std::mutex> lock(r.mutex);
    end_delivery(r, *b);
  }
  return static_cast<long>(targets.size());
}

}  // namespace loom::rt
