// `del`/`delay ms`: a bang sends a bang ms later (a second bang before then starts the wait
// again); a number sets the time and starts; the right inlet sets the time; "stop" cancels.
#include <cmath>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_delay {
  t_object d_ob;
  double d_ms;
  t_clock *d_clock;
  void *d_outlet;
};

void delay_time(t_delay *x, double ms) { x->d_ms = sane_ms(ms); }

void delay_tick(t_delay *x) { outlet_bang(x->d_outlet); }

void *delay_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_delay *>(control_alloc(classname));
  if (!x) return nullptr;
  delay_time(x, argc > 0 && is_number(argv[0]) ? atom_getfloat(argv) : 0);
  x->d_clock = clock_new(x, LOOM_METHOD(delay_tick));
  floatin(x, 1);
  x->d_outlet = bangout(x);
  return x;
}

void delay_free(t_delay *x) { object_free(x->d_clock); }
void delay_bang(t_delay *x) { clock_fdelay(x->d_clock, x->d_ms); }
void delay_stop(t_delay *x) { clock_unset(x->d_clock); }
void delay_ft1(t_delay *x, double ms) { delay_time(x, ms); }

void delay_float(t_delay *x, double ms) {
  delay_time(x, ms);
  delay_bang(x);
}

void delay_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(delay_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(delay_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(delay_stop), "stop", 0);
  class_addmethod(c, LOOM_METHOD(delay_ft1), "ft1", A_FLOAT, 0);
}

}  // namespace

void register_delay_class() {
  register_control_class({"del", "delay"}, LOOM_METHOD(delay_create), LOOM_METHOD(delay_free),
                         sizeof(t_delay), delay_setup,
                         {{"(bang) Start the Delay, (int/float) Set Time and Start, (stop) Cancel",
                           "(int/float) Delay Time (ms)"},
                          {"(bang) Delayed Bang"}});
}

}  // namespace loom::rt
