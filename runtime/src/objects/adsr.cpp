// adsr~ ATTACK DECAY SUSTAIN RELEASE: a linear envelope. A number above 0 at the left inlet (or
// a signal rising above 0 there) starts a note with that peak; 0 (or the signal falling to 0)
// releases it. The times (ms) and the sustain (a share of the peak) are numbers, at the
// arguments or the four right inlets, or signals there: a signal is read at the sample where
// its stage begins (the sustain where the decay begins, as that is where its level is aimed),
// and below 0 or NaN counts as 0.
//
// Retrigger: a note that starts while the envelope is still sounding first ramps to 0 over
// the "retrigger" time (10 ms at first, or @retrigger); with "legato 1" (or @legato 1), or
// "retrigger 0", it starts the attack from where the envelope is. The right outlet sends 1 when the envelope
// comes to rest at 0 and 0 when a note starts, for a poly~ voice's "mute".
#include <algorithm>
#include <cmath>

#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

enum Stage { Idle, Retrigger, Attack, Decay, Sustain, Release };

struct Adsr {
  t_pxobject ob;
  float times[4];  // attack, decay, sustain (a share), release: set by messages
  // audio side: the signals at those inlets in this vector (bit k of `timeSignals` set when
  // inlet k + 1 has one) and the sample being made, where a stage that begins reads them
  const float *timeVectors[4];
  t_int timeSignals;
  long at;
  float retrigger;  // ms
  int legato;       // 1: a note while sounding starts its attack from the level it finds
  float pendingPeak;
  int notes;  // note messages not yet taken: the last one counts
  // audio side
  int stage;
  double level, step, peak, target;
  long left;  // samples left in the stage
  float lastTrigger;
  int muted;        // what the mute outlet said last (audio side)
  int mutePending;  // -1 none, else the value to send
  void *muteOut;
  t_clock *clock;
  double sr;
};

t_class *adsrClass = nullptr;

void adsr_send_mute(Adsr *x) {
  const int m = __atomic_exchange_n(&x->mutePending, -1, __ATOMIC_RELAXED);
  if (m >= 0) outlet_int(x->muteOut, m);
}

void *adsr_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Adsr *>(object_alloc(adsrClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 5);
  x->muteOut = intout(x);
  outlet_new(x, "signal");
  const Args args = plain_args(argc, argv);
  static const char *const names[4] = {"the attack", "the decay", "the sustain", "the release"};
  static const double defaults[4] = {10, 10, 0.5, 100};
  for (long k = 0; k < 4; ++k)
    x->times[k] = float(arg_at_least(&x->ob.z_ob, args, k, defaults[k], 0.0, names[k]));
  x->retrigger = 10;
  const double retrigger = attr_number(argc, argv, "@retrigger", 10);
  if (retrigger >= 0 && std::isfinite(retrigger))
    x->retrigger = float(retrigger);
  else
    object_error(&x->ob.z_ob, "@retrigger must be a finite number 0 or more, not %g; using 10", retrigger);
  x->legato = attr_number(argc, argv, "@legato", 0) != 0;
  x->mutePending = -1;
  x->muted = 1;
  x->clock = clock_new(x, LOOM_METHOD(adsr_send_mute));
  x->sr = sys_getsr();
  return x;
}

void adsr_free(Adsr *x) {
  z_dsp_free(&x->ob);
  if (x->clock) object_free(x->clock);
}

void adsr_float(Adsr *x, double v) {
  const long inlet = proxy_getinlet(&x->ob.z_ob);
  if (inlet == 0) {
    if (!std::isfinite(v)) {
      object_error(&x->ob.z_ob, "a note's peak must be a finite number, not %g", v);
      return;
    }
    store_shared(x->pendingPeak, float(v));
    __atomic_add_fetch(&x->notes, 1, __ATOMIC_RELEASE);
    return;
  }
  if (!(v >= 0) || std::isinf(v)) {
    object_error(&x->ob.z_ob, "inlet %ld takes a finite number 0 or more, not %g", inlet, v);
    return;
  }
  store_shared(x->times[inlet - 1], float(v));
}
void adsr_int(Adsr *x, t_atom_long v) { adsr_float(x, double(v)); }

void adsr_retrigger(Adsr *x, double ms) {
  if (!(ms >= 0) || std::isinf(ms)) {
    object_error(&x->ob.z_ob, "the retrigger time must be a finite number 0 or more, not %g", ms);
    return;
  }
  store_shared(x->retrigger, float(ms));
}

void adsr_legato(Adsr *x, t_atom_long on) { __atomic_store_n(&x->legato, int(on != 0), __ATOMIC_RELAXED); }

void tell_mute(Adsr *x, int muted) {
  if (x->muted == muted) return;
  x->muted = muted;
  __atomic_store_n(&x->mutePending, muted, __ATOMIC_RELAXED);
  clock_delay(x->clock, 0);  // as line~ asks for its bang: a clock set to now
}

// Setting k (0 attack ... 3 release) where the current sample is.
double setting(const Adsr *x, int k) {
  if (!((x->timeSignals >> k) & 1)) return load_shared(x->times[k]);
  const double v = x->timeVectors[k][x->at];
  return v > 0 ? v : 0.0;
}

// Heads for `target` over `ms`; a stage of no samples arrives at once.
void enter(Adsr *x, int stage, double target, double ms) {
  x->stage = stage;
  x->target = target;
  x->left = ms_to_samples(ms, x->sr);
  x->step = x->left > 0 ? (target - x->level) / double(x->left) : 0.0;
  if (x->left == 0) x->level = target;
}

void note_on(Adsr *x, double peak) {
  x->peak = peak;
  tell_mute(x, 0);
  const double retrigger = load_shared(x->retrigger);
  if (x->level > 0 && retrigger > 0 && !__atomic_load_n(&x->legato, __ATOMIC_RELAXED))
    enter(x, Retrigger, 0.0, retrigger);
  else
    enter(x, Attack, peak, setting(x, 0));
}

void note_off(Adsr *x) {
  if (x->stage != Idle) enter(x, Release, 0.0, setting(x, 3));
}

void note(Adsr *x, double peak) {
  if (peak > 0)
    note_on(x, peak);
  else
    note_off(x);
}

// The stage after the one that just ended.
void advance(Adsr *x) {
  switch (x->stage) {
    case Retrigger:
      enter(x, Attack, x->peak, setting(x, 0));
      break;
    case Attack:
      enter(x, Decay, x->peak * std::clamp(setting(x, 2), 0.0, 1.0), setting(x, 1));
      break;
    case Decay:
      x->stage = Sustain;
      break;
    case Release:
      x->stage = Idle;
      x->level = 0;
      tell_mute(x, 1);
      break;
    default:
      break;
  }
}

// w: object, trigger, out, n, trigger connected
t_int *adsr_perform(t_int *w) {
  auto *x = word_ptr<Adsr>(w[1]);
  const float *trigger = word_ptr<float>(w[2]);
  float *out = word_ptr<float>(w[3]);
  const t_int n = w[4];
  const bool signal = w[5] != 0;
  x->at = 0;
  if (__atomic_exchange_n(&x->notes, 0, __ATOMIC_ACQUIRE)) note(x, load_shared(x->pendingPeak));
  for (t_int i = 0; i < n; ++i) {
    x->at = long(i);
    if (signal) {
      const float t = std::isfinite(trigger[i]) ? trigger[i] : 0.0f;  // NaN and infinities release
      if ((t > 0) != (x->lastTrigger > 0)) note(x, t);
      x->lastTrigger = t;
    }
    while (x->left == 0 && x->stage != Idle && x->stage != Sustain) advance(x);
    if (x->left > 0) {
      x->level += x->step;
      if (--x->left == 0) x->level = x->target;
    }
    out[i] = float(x->level);
  }
  return w + 6;
}

// sp: trigger, attack, decay, sustain, release, outlet
void adsr_dsp(Adsr *x, t_signal **sp, short *count) {
  x->sr = sp[0]->s_sr;
  x->timeSignals = 0;
  for (int k = 0; k < 4; ++k) {
    x->timeVectors[k] = sp[1 + k]->s_vec;
    if (count[1 + k]) x->timeSignals |= t_int(1) << k;
  }
  add_perform(adsr_perform, x, sp[0]->s_vec, sp[5]->s_vec, sp[0]->s_n, long(count[0] != 0));
}

void adsr_assist(Adsr *, void *, long which, long index, char *text) {
  assist_from(
      which, index, text,
      {"(signal/float) Note Peak, 0 Releases", "(signal/float) Attack (ms)", "(signal/float) Decay (ms)",
       "(signal/float) Sustain (Share of the Peak)", "(signal/float) Release (ms)"},
      {"(signal) Envelope", "(int) Mute: 1 at Rest, 0 While Sounding"});
}

}  // namespace

void register_adsr_class() {
  adsrClass = make_class("adsr~", LOOM_METHOD(adsr_new), LOOM_METHOD(adsr_free), sizeof(Adsr),
                         LOOM_METHOD(adsr_dsp), LOOM_METHOD(adsr_assist));
  class_addmethod(adsrClass, LOOM_METHOD(adsr_float), "float", A_FLOAT, 0);
  class_addmethod(adsrClass, LOOM_METHOD(adsr_int), "int", A_LONG, 0);
  class_addmethod(adsrClass, LOOM_METHOD(adsr_retrigger), "retrigger", A_FLOAT, 0);
  class_addmethod(adsrClass, LOOM_METHOD(adsr_legato), "legato", A_LONG, 0);
}

}  // namespace loom::rt::signal
