// `timer`: a bang at the left inlet starts timing, a bang at the right inlet sends the
// milliseconds of logical time since then (as a float), as often as asked.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_timer {
  t_object t_ob;
  double t_start;
  void *t_out;
  void *t_proxy;
  long t_inlet;
};

void *timer_create(t_symbol *classname, long, t_atom *) {
  auto *x = static_cast<t_timer *>(control_alloc(classname));
  if (!x) return nullptr;
  clock_getftime(&x->t_start);
  x->t_proxy = proxy_new(x, 1, &x->t_inlet);
  x->t_out = floatout(x);
  return x;
}

void timer_free(t_timer *x) { object_free(x->t_proxy); }

void timer_bang(t_timer *x) {
  double now = 0;
  clock_getftime(&now);
  if (proxy_getinlet(&x->t_ob) == 0)
    x->t_start = now;
  else
    outlet_float(x->t_out, now - x->t_start);
}

void timer_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(timer_bang), "bang", 0); }

}  // namespace

void register_timer_class() {
  register_control_class(
      {"timer"}, LOOM_METHOD(timer_create), LOOM_METHOD(timer_free), sizeof(t_timer), timer_setup,
      {{"(bang) Start Timing", "(bang) Output the Elapsed Time"}, {"(float) Elapsed Time (ms)"}});
}

}  // namespace loom::rt
