// `line [initial] [grain]`: ramps from where it is to a target, sending the value every
// grain ms (20 by default) and the target itself when the ramp time is up, then a bang from
// the right outlet. "target time [grain]" at the left inlet ramps; a lone target jumps
// there unless the middle inlet set a ramp time, which is used once. The right inlet sets
// the grain. A float initial value makes it send floats; ints are rounded to the nearest.
// "stop" halts the ramp where it is, "set v" moves there without sending.
#include <cmath>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr double kDefaultGrain = 20;
constexpr double kShortestGrain = 1;  // a zero grain would never let logical time move on

struct t_line {
  t_object l_ob;
  long l_float;
  double l_value, l_from, l_to, l_start, l_duration, l_grain, l_nextTime;
  t_clock *l_clock;
  void *l_out, *l_done;
  void *l_timeProxy, *l_grainProxy;
  long l_inlet;
};

void line_grain(t_line *x, double ms) {
  x->l_grain = std::max(std::isnan(ms) ? kDefaultGrain : ms, kShortestGrain);
}

void line_send(t_line *x) {
  if (x->l_float)
    outlet_float(x->l_out, x->l_value);
  else
    outlet_int(x->l_out, loom_float_to_long(std::round(x->l_value)));
}

void line_tick(t_line *x) {
  double now = 0;
  clock_getftime(&now);
  double elapsed = now - x->l_start;
  if (elapsed >= x->l_duration) {
    x->l_value = x->l_to;
    line_send(x);
    outlet_bang(x->l_done);
    return;
  }
  x->l_value = x->l_from + (x->l_to - x->l_from) * (elapsed / x->l_duration);
  clock_fdelay(x->l_clock, std::min(x->l_grain, x->l_duration - elapsed));
  line_send(x);
}

void line_go(t_line *x, double target, double ms) {
  clock_unset(x->l_clock);
  x->l_nextTime = 0;
  if (ms <= 0) {
    x->l_value = target;
    line_send(x);
    return;
  }
  clock_getftime(&x->l_start);
  x->l_from = x->l_value;
  x->l_to = target;
  x->l_duration = ms;
  clock_fdelay(x->l_clock, std::min(x->l_grain, ms));
}

void *line_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_line *>(control_alloc(classname));
  if (!x) return nullptr;
  x->l_float = argc > 0 && argv[0].a_type == A_FLOAT;
  x->l_value = argc > 0 && is_number(argv[0]) ? atom_getfloat(argv) : 0;
  line_grain(x, argc > 1 && is_number(argv[1]) ? atom_getfloat(argv + 1) : kDefaultGrain);
  x->l_clock = clock_new(x, LOOM_METHOD(line_tick));
  x->l_grainProxy = proxy_new(x, 2, &x->l_inlet);
  x->l_timeProxy = proxy_new(x, 1, &x->l_inlet);
  x->l_done = bangout(x);
  x->l_out = outlet_new(x, nullptr);
  return x;
}

void line_free(t_line *x) {
  object_free(x->l_clock);
  object_free(x->l_timeProxy);
  object_free(x->l_grainProxy);
}

void line_list(t_line *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !is_number(argv[0])) return;
  double v = atom_getfloat(argv);
  switch (proxy_getinlet(&x->l_ob)) {
    case 1:
      x->l_nextTime = sane_ms(v);
      return;
    case 2:
      line_grain(x, v);
      return;
  }
  if (argc > 2 && is_number(argv[2])) line_grain(x, atom_getfloat(argv + 2));
  line_go(x, v, argc > 1 && is_number(argv[1]) ? sane_ms(atom_getfloat(argv + 1)) : x->l_nextTime);
}

void line_stop(t_line *x) { clock_unset(x->l_clock); }

void line_set(t_line *x, double v) {
  clock_unset(x->l_clock);
  x->l_value = v;
}

void line_setup(t_class *c) {
  add_numbers_as_list<t_line, line_list>(c);
  class_addmethod(c, LOOM_METHOD(line_stop), "stop", 0);
  class_addmethod(c, LOOM_METHOD(line_set), "set", A_FLOAT, 0);
}

}  // namespace

void register_line_class() {
  register_control_class({"line"}, LOOM_METHOD(line_create), LOOM_METHOD(line_free), sizeof(t_line),
                         line_setup,
                         {{"(int/float/list) Target [Time [Grain]], (stop) Halt",
                           "(int/float) Ramp Time (ms)", "(int/float) Grain (ms)"},
                          {"(int/float) Ramp Output", "(bang) Ramp Done"}});
}

}  // namespace loom::rt
