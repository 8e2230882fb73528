// live.gain~: a stereo fader in decibels, from -70 (silence) to 6, 0 dB by default. A number
// at the left inlet sets it and is sent out of the value outlet; "set" sets it silently. The
// factor glides over 10 ms.
#include <algorithm>
#include <cmath>

#include "gain_ramp.h"
#include "objects/preset_state.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr int kChannels = 2;
constexpr double kFloor = -70.0, kTop = 6.0;

struct LiveGain {
  t_pxobject ob;
  GainRamp ramp[kChannels];
  double db;
  void *valueOut;
  double sr;
};

t_class *liveGainClass = nullptr;

double db_factor(double db) { return db <= kFloor ? 0.0 : std::pow(10.0, db / 20.0); }

void *live_gain_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<LiveGain *>(object_alloc(liveGainClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, kChannels);
  x->valueOut = floatout(x);
  for (int c = 0; c < kChannels; ++c) outlet_new(x, "signal");
  if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
  // The level in dB a patch saved, when it saved one; 0 dB otherwise.
  double saved = 0;
  CreationArgs(argc, argv).initial(&saved);
  x->db = std::clamp(saved, kFloor, kTop);
  for (GainRamp &g : x->ramp) gain_ramp_init(g, db_factor(x->db), 10.0);
  x->sr = sys_getsr();
  return x;
}

void live_gain_set(LiveGain *x, double db) {
  x->db = std::clamp(db, kFloor, kTop);
  for (GainRamp &g : x->ramp) store_shared(g.target, float(db_factor(x->db)));
}

void live_gain_float(LiveGain *x, double db) {
  live_gain_set(x, db);
  outlet_float(x->valueOut, x->db);
}
void live_gain_int(LiveGain *x, t_atom_long db) { live_gain_float(x, double(db)); }
void live_gain_bang(LiveGain *x) { outlet_float(x->valueOut, x->db); }

// w: object, channel, in, out, n
t_int *live_gain_perform(t_int *w) {
  auto *x = word_ptr<LiveGain>(w[1]);
  gain_ramp_run(x->ramp[w[2]], word_ptr<float>(w[3]), word_ptr<float>(w[4]), long(w[5]), x->sr);
  return w + 6;
}

// sp: the inlets, then the signal outlets
void live_gain_dsp(LiveGain *x, t_signal **sp, short *) {
  x->sr = sp[0]->s_sr;
  for (long c = 0; c < kChannels; ++c)
    add_perform(live_gain_perform, x, c, sp[c]->s_vec, sp[kChannels + c]->s_vec, sp[0]->s_n);
}

void live_gain_assist(LiveGain *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Left Input, (float) Gain (dB)", "(signal) Right Input"},
              {"(signal) Left Output", "(signal) Right Output", "(float) Gain (dB)"});
}

void live_gain_preset(LiveGain *x, PresetState *s) {
  t_atom db;
  atom_setfloat(&db, x->db);
  s->answer("float", {db});
}

}  // namespace

void register_live_gain_class() {
  liveGainClass = make_class("live.gain~", LOOM_METHOD(live_gain_new), LOOM_METHOD(z_dsp_free),
                             sizeof(LiveGain), LOOM_METHOD(live_gain_dsp), LOOM_METHOD(live_gain_assist));
  class_addmethod(liveGainClass, LOOM_METHOD(live_gain_float), "float", A_FLOAT, 0);
  class_addmethod(liveGainClass, LOOM_METHOD(live_gain_int), "int", A_LONG, 0);
  class_addmethod(liveGainClass, LOOM_METHOD(live_gain_bang), "bang", 0);
  class_addmethod(liveGainClass, LOOM_METHOD(live_gain_set), "set", A_FLOAT, 0);
  add_preset_state(liveGainClass, LOOM_METHOD(live_gain_preset));
}

}  // namespace loom::rt::signal
