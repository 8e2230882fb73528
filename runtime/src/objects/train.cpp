// train~ PERIOD WIDTH PHASE: a pulse train, 1 for the WIDTH share (0.5 by default) of each
// PERIOD ms (1000 by default) and 0 for the rest, starting PHASE (0 to 1) into the period; the
// three a signal or a number at the inlets. The right outlet bangs as each pulse starts.
#include <algorithm>
#include <cmath>

#include "filter_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Train {
  FilterBox box;  // the period's inlet takes the place of a filter's input
  double phase;
  int pulses;  // started in the last vector, sent by the clock
  void *onset;
  t_clock *clock;
};

t_class *trainClass = nullptr;

void train_send(Train *x) {
  for (int n = __atomic_exchange_n(&x->pulses, 0, __ATOMIC_RELAXED); n > 0; --n) outlet_bang(x->onset);
}

void *train_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Train *>(object_alloc(trainClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  const double period = arg_at_least(&x->box.ob.z_ob, args, 0, 1000.0, 0.0, "the period");
  static const char *const names[] = {"the width", "the phase"};
  static const double defaults[] = {0.5, 0};
  x->onset = bangout(x);
  filter_box_setup(&x->box, argc, argv, 1, 2, 1, names, defaults);
  x->box.values[kMostParams - 1] = float(period);  // the period while no signal is connected
  x->clock = clock_new(x, LOOM_METHOD(train_send));
  return x;
}

void train_free(Train *x) {
  z_dsp_free(&x->box.ob);
  if (x->clock) object_free(x->clock);
}

void train_period(Train *x, double ms) {
  if (proxy_getinlet(&x->box.ob.z_ob) != 0) {
    const long inlet = proxy_getinlet(&x->box.ob.z_ob);
    if (inlet <= 2) store_shared(x->box.values[inlet - 1], float(ms));
    return;
  }
  store_shared(x->box.values[kMostParams - 1], float(ms));
}
void train_int(Train *x, t_atom_long v) { train_period(x, double(v)); }

t_int *train_perform(t_int *w) {
  auto *x = filter_of<Train>(w);
  const FilterBox &b = x->box;
  // The period's inlet is the box's input; it counts as connected when it had a signal.
  const bool periodSignal = (b.connected >> (kMostParams - 1)) & 1;
  const float fixed = load_shared(b.values[kMostParams - 1]);
  double phase = x->phase;
  int pulses = 0;
  for (long i = 0; i < b.n; ++i) {
    const double period = std::max(1e-3, double(periodSignal ? b.in[i] : fixed));
    const double width = std::clamp(double(param(b, 0, i)), 0.0, 1.0);
    const double at = phase + param(b, 1, i);
    const double p = at - std::floor(at);
    b.out[0][i] = p < width ? 1.0f : 0.0f;
    const double next = phase + 1000.0 / (period * b.sr);
    const double q = next + param(b, 1, i);
    if (std::floor(q) > std::floor(at) && width > 0) ++pulses;
    phase = next - std::floor(next);
  }
  x->phase = phase;
  if (pulses) {
    __atomic_add_fetch(&x->pulses, pulses, __ATOMIC_RELAXED);
    clock_delay(x->clock, 0);  // as line~ asks for its bang: a clock set to now
  }
  return w + 2;
}

void train_dsp(Train *x, t_signal **sp, short *count) {
  filter_box_dsp(&x->box, sp, count, train_perform);
  if (count[0]) x->box.connected |= t_int(1) << (kMostParams - 1);
}

void train_assist(Train *, void *, long which, long index, char *text) {
  assist_from(
      which, index, text,
      {"(signal/float) Period (ms)", "(signal/float) Pulse Width (0-1)", "(signal/float) Phase (0-1)"},
      {"(signal) Pulse Train", "(bang) As Each Pulse Starts"});
}

}  // namespace

void register_train_class() {
  trainClass = make_class("train~", LOOM_METHOD(train_new), LOOM_METHOD(train_free), sizeof(Train),
                          LOOM_METHOD(train_dsp), LOOM_METHOD(train_assist));
  class_addmethod(trainClass, LOOM_METHOD(train_period), "float", A_FLOAT, 0);
  class_addmethod(trainClass, LOOM_METHOD(train_int), "int", A_LONG, 0);
}

}  // namespace loom::rt::signal
