// `metro ms`: once started (bang or a non-zero number) a bang at once and then one every ms
// of logical time, until "stop" or 0. The right inlet sets the interval.
#include <algorithm>
#include <cmath>

#include "objects/builtins.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

// Intervals below this are raised to it: in logical time a zero interval would never let
// the clock move on.
constexpr double kShortestInterval = 1.0;
constexpr double kDefaultInterval = 5.0;

struct t_metro {
  t_object m_ob;
  void *m_outlet;
  t_clock *m_clock;
  double m_interval;
  long m_running;
};

t_class *metroClass = nullptr;

// A NaN interval is refused: the clock would take it as 0 and tick forever at one instant.
void metro_set_interval(t_metro *x, double ms) {
  if (std::isnan(ms)) {
    object_error(&x->m_ob, "the interval must be a number, not nan");
    return;
  }
  x->m_interval = std::max(ms, kShortestInterval);
}

void *metro_create(double ms) {
  auto *x = static_cast<t_metro *>(object_alloc(metroClass));
  if (!x) return nullptr;
  floatin(x, 1);
  x->m_outlet = bangout(x);
  metro_set_interval(x, ms > 0 ? ms : kDefaultInterval);
  return x;
}

void metro_free(t_metro *x) {
  if (x->m_clock) object_free(x->m_clock);
}

// The next tick is set before the bang leaves, so that whatever the bang triggers can stop it.
void metro_tick(t_metro *x) {
  if (!x->m_running) return;
  clock_fdelay(x->m_clock, x->m_interval);
  outlet_bang(x->m_outlet);
}

void metro_start(t_metro *x) {
  if (!x->m_clock) x->m_clock = clock_new(x, LOOM_METHOD(metro_tick));
  if (!x->m_clock) return;
  x->m_running = 1;
  metro_tick(x);
}

void metro_stop(t_metro *x) {
  x->m_running = 0;
  if (x->m_clock) clock_unset(x->m_clock);
}

void metro_bang(t_metro *x) { metro_start(x); }
void metro_int(t_metro *x, t_atom_long n) { n ? metro_start(x) : metro_stop(x); }
void metro_float(t_metro *x, double f) { f != 0 ? metro_start(x) : metro_stop(x); }
void metro_ft1(t_metro *x, double ms) { metro_set_interval(x, ms); }

}  // namespace

void register_metro_class() {
  metroClass = class_new("metro", LOOM_METHOD(metro_create), LOOM_METHOD(metro_free), sizeof(t_metro),
                         nullptr, A_DEFFLOAT, 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_bang), "bang", 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_int), "int", A_LONG, 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_float), "float", A_FLOAT, 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_stop), "stop", 0);
  class_addmethod(metroClass, LOOM_METHOD(metro_ft1), "ft1", A_FLOAT, 0);
  class_register(CLASS_BOX, metroClass);
}

}  // namespace loom::rt
