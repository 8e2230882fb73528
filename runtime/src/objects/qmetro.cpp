// `qmetro ms`: a metro whose bangs leave from the main context. A bang still waiting there
// when the next one is due is not joined by another, so a busy main context drops bangs
// rather than piling them up. Started by a bang or a non-zero number, stopped by "stop" or 0;
// the right inlet sets the interval.
#include <algorithm>
#include <cmath>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr double kShortestInterval = 1.0;  // a zero interval would never let time move on
constexpr double kDefaultInterval = 5.0;

struct t_qmetro {
  t_object q_ob;
  double q_interval;
  long q_running, q_waiting;
  t_clock *q_clock;
  void *q_out;
};

// A NaN interval is refused: the clock would take it as 0 and tick forever at one instant.
void qmetro_interval(t_qmetro *x, double ms) {
  if (std::isnan(ms)) {
    object_error(&x->q_ob, "the interval must be a number, not nan");
    return;
  }
  x->q_interval = std::max(ms, kShortestInterval);
}

void qmetro_deliver(t_qmetro *x, t_symbol *, short, t_atom *) {
  x->q_waiting = 0;
  outlet_bang(x->q_out);
}

void qmetro_tick(t_qmetro *x) {
  if (!x->q_running) return;
  clock_fdelay(x->q_clock, x->q_interval);
  if (x->q_waiting) return;
  x->q_waiting = 1;
  defer_low(x, LOOM_METHOD(qmetro_deliver), nullptr, 0, nullptr);
}

void *qmetro_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_qmetro *>(control_alloc(classname));
  if (!x) return nullptr;
  qmetro_interval(
      x, argc > 0 && is_number(argv[0]) && atom_getfloat(argv) > 0 ? atom_getfloat(argv) : kDefaultInterval);
  x->q_clock = clock_new(x, LOOM_METHOD(qmetro_tick));
  floatin(x, 1);
  x->q_out = bangout(x);
  return x;
}

void qmetro_free(t_qmetro *x) { object_free(x->q_clock); }

void qmetro_start(t_qmetro *x) {
  x->q_running = 1;
  qmetro_tick(x);
}

void qmetro_stop(t_qmetro *x) {
  x->q_running = 0;
  clock_unset(x->q_clock);
}

void qmetro_float(t_qmetro *x, double f) { f != 0 ? qmetro_start(x) : qmetro_stop(x); }
void qmetro_ft1(t_qmetro *x, double ms) { qmetro_interval(x, ms); }

void qmetro_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(qmetro_start), "bang", 0);
  class_addmethod(c, LOOM_METHOD(qmetro_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(qmetro_stop), "stop", 0);
  class_addmethod(c, LOOM_METHOD(qmetro_ft1), "ft1", A_FLOAT, 0);
}

}  // namespace

void register_qmetro_class() {
  register_control_class(
      {"qmetro"}, LOOM_METHOD(qmetro_create), LOOM_METHOD(qmetro_free), sizeof(t_qmetro), qmetro_setup,
      {{"(bang/int) Start or Stop, (stop) Stop", "(int/float) Interval (ms)"}, {"(bang) Metronome Output"}});
}

}  // namespace loom::rt
