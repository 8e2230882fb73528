// Logical time and the two message contexts. The scheduler context fires clocks and scheduled
// deliveries in time order (ties in the order they were set); the main context runs deferred
// work in passes. A pass runs only what was queued before it began, so work that queues itself
// again (a loop through deferlow) advances one step per pass instead of holding the thread.
// As in Max, `defer` from the scheduler goes to the front of the queue and `defer_low` to the
// back; work posted by other threads joins the back in the order it was posted. Both queues
// may be posted to from any thread.
#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "core/core.h"

// Keeps one logical clock, `now`, and two queues behind a single mutex: `due`, sorted by time, and
// `mainQueue`, first in, first out. Setting a clock or scheduling a delivery files a Work under a
// Key; advance_to takes entries out in key order, moves `now` to each one's time and calls it in
// the scheduler context. defer and defer_low feed the main queue, which run_main_queue empties in
// the main context. The thread-local `context` tells defer and isr where they are called from.
// Callbacks run with the mutex released, so they may set clocks or queue more work.
struct _clock {
  t_object c_ob;
  void *owner;
  method fn;
};

namespace loom::rt {

namespace {

enum class Context { None, Main, Scheduler };
thread_local Context context = Context::None;

struct Work {
  t_clock *clock = nullptr;  // a clock firing, or else a delivery of fn(obj, s, atoms)
  void *obj = nullptr;
  method fn = nullptr;
  t_symbol *s = nullptr;
  std::vector<t_atom> atoms;
};

using Key = std::pair<double, uint64_t>;  // due time, then the order it was set in

struct Scheduler {
  std::mutex mutex;
  std::map<Key, Work> due;
  std::map<t_clock *, Key> clockKeys;  // where each set clock waits in `due`
  uint64_t next = 0;
  std::deque<Work> mainQueue;              // waiting for the next pass
  std::vector<std::deque<Work> *> passes;  // the passes running now (a pass may run another)
};

Scheduler &sched() {
  static Scheduler *s = new Scheduler;
  return *s;
}

std::atomic<double> now{0.0};

class ContextScope {
 public:
  // Restoring the saved value rather than None lets scopes nest, as when a scheduler callback runs
  // the main queue.
  explicit ContextScope(Context c) : saved_(context) { context = c; }
  ~ContextScope() { context = saved_; }

 private:
  Context saved_;
};

double sane_delay(double ms) { return std::isnan(ms) || ms < 0 ? 0 : ms; }

// Caller holds the lock.
void unset_locked(Scheduler &s, t_clock *c) {
  auto it = s.clockKeys.find(c);
  if (it == s.clockKeys.end()) return;
  s.due.erase(it->second);
  s.clockKeys.erase(it);
}

// Setting a clock again replaces its earlier time, and the new order number puts it behind work
// already set for the same time.
void set_clock(t_clock *c, double when) {
  if (!c) return;
  // NaN compares false with everything and would break the ordering of the map's keys.
  if (std::isnan(when)) when = now.load();
  Scheduler &s = sched();
  std::lock_guard<std::mutex> lock(s.mutex);
  unset_locked(s, c);
  Key key{when, s.next++};
  Work w;
  w.clock = c;
  s.due.emplace(key, std::move(w));
  s.clockKeys.emplace(c, key);
}

// Copies the atoms because the caller's array may be gone by the time the work runs. A null argv
// or a count of zero or less leaves the list empty.
Work copy_work(void *obj, method fn, t_symbol *sym, short argc, const t_atom *argv) {
  Work w;
  w.obj = obj;
  w.fn = fn;
  w.s = sym;
  if (argv && argc > 0) w.atoms.assign(argv, argv + argc);
  return w;
}

void run_delivery(Work &w) {
  fn_cast<deferred_fn>(w.fn)(w.obj, w.s, static_cast<short>(w.atoms.size()), w.atoms.data());
}

enum class End { Front, Back };

void queue_main(Work w, End end) {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (end == End::Front)
    s.mainQueue.push_front(std::move(w));
  else
    s.mainQueue.push_back(std::move(w));
}

void clock_free(t_clock *c) {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> lock(s.mutex);
  unset_locked(s, c);
}

t_class *clock_class() {
  static t_class *c = class_new("clock", nullptr, fn_cast<method>(clock_free), sizeof(t_clock), nullptr, 0);
  return c;
}

}  // namespace

void become_main_context() { context = Context::Main; }

double now_ms() { return now.load(); }

// Work that a callback sets for a time up to `ms` fires in this same call. With time at 0, a clock
// due at 10 that sets itself 10 ms ahead each time fires at 10 and 20 under advance_to(25); time
// then ends at 25 and the entry for 30 waits.
void advance_to(double ms) {
  Scheduler &s = sched();
  for (;;) {
    Work w;
    void *owner = nullptr;
    method fn = nullptr;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      // Written as a negation so that a NaN `ms` ends the loop instead of firing everything.
      if (s.due.empty() || !(s.due.begin()->first.first <= ms)) break;
      auto first = s.due.begin();
      // Time never runs backwards: work set for the past fires now.
      if (first->first.first > now.load()) now.store(first->first.first);
      w = std::move(first->second);
      s.due.erase(first);
      if (w.clock) {
        // Erased before the call, so the callback can set its own clock again. Owner and function
        // are copied out under the lock, as the callback may also free the clock.
        s.clockKeys.erase(w.clock);
        owner = w.clock->owner;
        fn = w.clock->fn;
      }
    }
    ContextScope scope(Context::Scheduler);
    // One scope per piece of work, so each starts with a fresh count of deliveries for loop
    // detection.
    EventScope event;
    if (w.clock) {
      if (fn) fn_cast<void (*)(void *)>(fn)(owner);
    } else {
      run_delivery(w);
    }
  }
  if (ms > now.load()) now.store(ms);
}

void run_main_queue() {
  ContextScope scope(Context::Main);
  Scheduler &s = sched();
  std::deque<Work> pass;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.mainQueue.empty()) return;
    pass.swap(s.mainQueue);
    s.passes.push_back(&pass);  // so that freeing an object drops its work from it too
  }
  for (;;) {
    Work w;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (pass.empty()) {
        std::erase(s.passes, &pass);
        return;
      }
      w = std::move(pass.front());
      pass.pop_front();
    }
    EventScope event;
    run_delivery(w);
  }
}

bool settle_main_queue(int most) {
  for (int i = 0; i < most; ++i) {
    if (!main_queue_pending()) return true;
    run_main_queue();
  }
  return !main_queue_pending();
}

bool main_queue_pending() {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> lock(s.mutex);
  return !s.mainQueue.empty();
}

void run_on_scheduler(const std::function<void()> &fn) {
  ContextScope scope(Context::Scheduler);
  fn();
}

void cancel_pending(void *obj) {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto it = s.due.begin(); it != s.due.end();) {
    const Work &w = it->second;
    if (w.clock ? w.clock->owner == obj : w.obj == obj) {
      if (w.clock) s.clockKeys.erase(w.clock);
      it = s.due.erase(it);
    } else {
      ++it;
    }
  }
  auto owned = [obj](const Work &w) { return w.obj == obj; };
  std::erase_if(s.mainQueue, owned);
  for (std::deque<Work> *pass : s.passes) std::erase_if(*pass, owned);
}

}  // namespace loom::rt

using namespace loom::rt;

t_clock *clock_new(void *obj, method fn) {
  auto *c = static_cast<t_clock *>(object_alloc(clock_class()));
  if (!c) return nullptr;
  c->owner = obj;
  c->fn = fn;
  return c;
}

void clock_delay(t_clock *c, long ms) { set_clock(c, now.load() + sane_delay(static_cast<double>(ms))); }
void clock_fdelay(t_clock *c, double ms) { set_clock(c, now.load() + sane_delay(ms)); }
void clock_set(t_clock *c, long when) { set_clock(c, static_cast<double>(when)); }
void clock_fset(t_clock *c, double when) { set_clock(c, when); }

void clock_unset(t_clock *c) {
  if (!c) return;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> lock(s.mutex);
  unset_locked(s, c);
}

long gettime(void) { return static_cast<long>(std::floor(now.load())); }
void clock_getftime(double *ms) {
  if (ms) *ms = now.load();
}

void *schedule_fdelay(void *obj, method fn, double delay, t_symbol *s, short argc, t_atom *argv) {
  if (!fn) return nullptr;
  Scheduler &sc = sched();
  std::lock_guard<std::mutex> lock(sc.mutex);
  // The order number is drawn under the same lock as the insertion, since clocks and deliveries
  // share the counter.
  Key key{now.load() + sane_delay(delay), sc.next++};
  sc.due.emplace(key, copy_work(obj, fn, s, argc, argv));
  return obj;
}

void *schedule_delay(void *obj, method fn, long delay, t_symbol *s, short argc, t_atom *argv) {
  return schedule_fdelay(obj, fn, static_cast<double>(delay), s, argc, argv);
}

// Drops only timed deliveries: the object's clocks stay set and its deferred work stays queued,
// unlike with cancel_pending.
void schedule_cancel(void *obj) {
  Scheduler &sc = sched();
  std::lock_guard<std::mutex> lock(sc.mutex);
  std::erase_if(sc.due, [obj](const auto &entry) { return !entry.second.clock && entry.second.obj == obj; });
}

void *defer(void *obj, method fn, t_symbol *s, short argc, t_atom *argv) {
  if (!fn) return nullptr;
  if (context == Context::Main) {
    fn_cast<deferred_fn>(fn)(obj, s, argc, argv);
    return obj;
  }
  queue_main(copy_work(obj, fn, s, argc, argv), context == Context::Scheduler ? End::Front : End::Back);
  return obj;
}

void *defer_low(void *obj, method fn, t_symbol *s, short argc, t_atom *argv) {
  if (!fn) return nullptr;
  queue_main(copy_work(obj, fn, s, argc, argv), End::Back);
  return obj;
}

long isr(void) { return context == Context::Scheduler ? 1 : 0; }
