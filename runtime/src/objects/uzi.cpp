// `uzi [count] [first]`: a bang sends count bangs (1 by default) as fast as it can, each after
// its index (counting from first, 1 by default) leaves the right outlet; then a bang from the
// middle outlet. A number at the left inlet is the count for that run; the right inlet sets
// the count. "break", "stop" or "pause" (most often from inside the loop, by a cord back from
// an outlet) ends the run at once, without the middle bang; "continue" or "resume" goes on
// from where it ended. A bang from inside the loop starts it again from the first index.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr t_atom_long kMostBangs = 1 << 24;  // a run longer than this would stall the patch

struct t_uzi {
  t_object u_ob;
  t_atom_long u_count, u_first;
  t_atom_long u_total;  // the bangs of the current run
  t_atom_long u_next;   // how many of them have been sent
  long u_stopped, u_running, u_restart;
  void *u_bang, *u_done, *u_index;
};

void *uzi_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_uzi *>(control_alloc(classname));
  if (!x) return nullptr;
  x->u_count = argc > 0 && is_number(argv[0]) ? atom_getlong(argv) : 1;
  x->u_first = argc > 1 && is_number(argv[1]) ? atom_getlong(argv + 1) : 1;
  intin(x, 1);
  x->u_index = intout(x);
  x->u_done = bangout(x);
  x->u_bang = bangout(x);
  return x;
}

// The index of the n-th bang of a run, held at the largest int rather than wrapping negative.
t_atom_long uzi_index(const t_uzi *x, t_atom_long n) {
  return static_cast<t_atom_long>(std::min<int64_t>(int64_t(x->u_first) + n, INT32_MAX));
}

// Sends the rest of the current run. The state lives in the record, so "break", "continue"
// and a new bang that arrive through the outlets while it runs take effect at once: a stop
// from the index outlet holds back that index's bang, and "continue" goes on after it.
void uzi_loop(t_uzi *x) {
  x->u_running = 1;
  while (x->u_next < x->u_total && !x->u_stopped) {
    outlet_int(x->u_index, uzi_index(x, x->u_next++));
    if (!x->u_stopped && !x->u_restart) outlet_bang(x->u_bang);
    if (x->u_restart) x->u_next = 0;
    x->u_restart = 0;
  }
  x->u_running = 0;
  if (!x->u_stopped) outlet_bang(x->u_done);
}

void uzi_run(t_uzi *x, t_atom_long count) {
  if (count > kMostBangs)
    object_error(&x->u_ob, "a run of %ld bangs is cut to %ld", static_cast<long>(count),
                 static_cast<long>(kMostBangs));
  x->u_total = std::clamp<t_atom_long>(count, 0, kMostBangs);
  if (x->u_total > 0 && int64_t(x->u_first) + x->u_total - 1 > INT32_MAX)
    object_error(&x->u_ob, "indexes past %ld stay at %ld", static_cast<long>(INT32_MAX),
                 static_cast<long>(INT32_MAX));
  x->u_next = 0;
  x->u_stopped = 0;
  if (x->u_running) {
    x->u_restart = 1;  // the running loop starts over once this bang's cords are done
    return;
  }
  uzi_loop(x);
}

void uzi_bang(t_uzi *x) { uzi_run(x, x->u_count); }
void uzi_int(t_uzi *x, t_atom_long n) { uzi_run(x, n); }
void uzi_in1(t_uzi *x, t_atom_long n) { x->u_count = n; }
// Only a running loop can be broken off: a stop between runs would otherwise make the next
// "continue" send the finished run's middle bang again.
void uzi_stop(t_uzi *x) {
  if (x->u_running) x->u_stopped = 1;
}

void uzi_continue(t_uzi *x) {
  if (!x->u_stopped) return;
  x->u_stopped = 0;
  if (!x->u_running) uzi_loop(x);  // from inside the loop, the loop itself goes on
}

void uzi_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(uzi_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(uzi_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(uzi_in1), "in1", A_LONG, 0);
  for (const char *name : {"break", "stop", "pause"}) class_addmethod(c, LOOM_METHOD(uzi_stop), name, 0);
  for (const char *name : {"continue", "resume"}) class_addmethod(c, LOOM_METHOD(uzi_continue), name, 0);
}

}  // namespace

void register_uzi_class() {
  register_control_class({"uzi"}, LOOM_METHOD(uzi_create), nullptr, sizeof(t_uzi), uzi_setup,
                         {{"(bang) Start, (int) Count for This Run, (break/continue) Pause", "(int) Count"},
                          {"(bang) Bang Each Time", "(bang) Done", "(int) Index"}});
}

}  // namespace loom::rt
