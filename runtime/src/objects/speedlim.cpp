// `speedlim ms` and `qlim ms`, one frame: a message passes at once when the last one passed at
// least ms ago; one arriving sooner is held (a later one replacing it) and passes when the
// interval is up. `qlim` sends from the main context, as Max's low-priority queue does. The
// right inlet sets the interval.
#include <cmath>
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct Held {
  t_symbol *selector = nullptr;
  std::vector<t_atom> args;
};

struct t_speedlim {
  t_object s_ob;
  long s_queue;  // qlim
  double s_ms;
  long s_closed;  // the interval after a message has not ended yet
  Held *s_held;
  t_clock *s_clock;
  void *s_out;
  void *s_proxy;
  long s_inlet;
};

void speedlim_time(t_speedlim *x, double ms) { x->s_ms = sane_ms(ms); }

void speedlim_deliver(t_speedlim *x, t_symbol *s, short argc, t_atom *argv) {
  outlet_message(x->s_out, s, argc, argv);
}

void speedlim_pass(t_speedlim *x, t_symbol *s, long argc, t_atom *argv) {
  x->s_closed = 1;
  clock_fdelay(x->s_clock, x->s_ms);
  if (x->s_queue)
    defer_low(x, LOOM_METHOD(speedlim_deliver), s, outlet_count(argc), argv);
  else
    outlet_message(x->s_out, s, argc, argv);
}

void speedlim_tick(t_speedlim *x) {
  x->s_closed = 0;
  if (!x->s_held->selector) return;
  Held held = std::move(*x->s_held);
  *x->s_held = Held{};
  speedlim_pass(x, held.selector, static_cast<long>(held.args.size()), held.args.data());
}

void *speedlim_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_speedlim *>(control_alloc(classname));
  if (!x) return nullptr;
  x->s_queue = std::strcmp(classname->s_name, "qlim") == 0;
  speedlim_time(x, argc > 0 && is_number(argv[0]) ? atom_getfloat(argv) : 0);
  x->s_held = new Held;
  x->s_clock = clock_new(x, LOOM_METHOD(speedlim_tick));
  x->s_proxy = proxy_new(x, 1, &x->s_inlet);
  x->s_out = outlet_new(x, nullptr);
  return x;
}

void speedlim_free(t_speedlim *x) {
  object_free(x->s_clock);
  object_free(x->s_proxy);
  delete x->s_held;
}

void speedlim_anything(t_speedlim *x, t_symbol *s, long argc, t_atom *argv) {
  if (proxy_getinlet(&x->s_ob) == 1) {
    if (argc > 0 && is_number(argv[0])) speedlim_time(x, atom_getfloat(argv));
    return;
  }
  if (!x->s_closed) {
    speedlim_pass(x, s, argc, argv);
    return;
  }
  x->s_held->selector = s;
  x->s_held->args.assign(argv, argv + argc);
}

void speedlim_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(speedlim_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_speedlim_classes() {
  register_control_class(
      {"speedlim", "qlim"}, LOOM_METHOD(speedlim_create), LOOM_METHOD(speedlim_free), sizeof(t_speedlim),
      speedlim_setup,
      {{"(anything) Input to Limit", "(int/float) Interval (ms)"}, {"(anything) Limited Output"}});
}

}  // namespace loom::rt
