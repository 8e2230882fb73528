// gain~: a volume slider. Its position (0 by default, as a new gain~ in Max; a number at the
// left inlet, which is also sent out of the right outlet) scales the signal, gliding over the
// time set at the right inlet or by "interp" (20 ms at first, or the "interp" the patch saved).
//
// The curve: each step of the slider is 0.375 dB, 128 is unity gain and 0 is silence.
#include <algorithm>
#include <cmath>

#include "gain_ramp.h"
#include "objects/preset_state.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Gain {
  t_pxobject ob;
  GainRamp ramp;
  long position;
  void *positionOut;
  double sr;
};

constexpr long kTop = 157;  // Max's default slider range of 158 positions

t_class *gainClass = nullptr;

double slider_factor(long position) {
  return position <= 0 ? 0.0 : std::pow(10.0, (position - 128) * 0.375 / 20.0);
}

void *gain_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Gain *>(object_alloc(gainClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  floatin(x, 1);
  x->positionOut = intout(x);
  outlet_new(x, "signal");
  if (plain_args(argc, argv).argc > 0) object_error(&x->ob.z_ob, "takes no arguments; they are ignored");
  // The slider position a patch saved, when it saved one; 0 (silence) otherwise, as in Max.
  double saved = 0;
  CreationArgs(argc, argv).initial(&saved);
  x->position = std::clamp<long>(loom_float_to_long(saved), 0, kTop);
  const double interp = CreationArgs(argc, argv).number("interp", 20.0);
  gain_ramp_init(x->ramp, slider_factor(x->position), std::isfinite(interp) && interp >= 0 ? interp : 20.0);
  x->sr = sys_getsr();
  return x;
}

void gain_set(Gain *x, t_atom_long position) {
  x->position = std::clamp<long>(position, 0, kTop);
  store_shared(x->ramp.target, float(slider_factor(x->position)));
}

void gain_int(Gain *x, t_atom_long position) {
  gain_set(x, position);
  outlet_int(x->positionOut, x->position);
}
void gain_float(Gain *x, double position) { gain_int(x, loom_float_to_long(position)); }
void gain_bang(Gain *x) { outlet_int(x->positionOut, x->position); }

void gain_time(Gain *x, double ms) {
  if (!std::isfinite(ms) || ms < 0) {
    object_error(&x->ob.z_ob, "a ramp time must be 0 or more, not %g", ms);
    return;
  }
  store_shared(x->ramp.rampMs, float(ms));
}

// w: object, in, out, n
t_int *gain_perform(t_int *w) {
  auto *x = word_ptr<Gain>(w[1]);
  gain_ramp_run(x->ramp, word_ptr<float>(w[2]), word_ptr<float>(w[3]), long(w[4]), x->sr);
  return w + 5;
}

void gain_dsp(Gain *x, t_signal **sp, short *) {
  x->sr = sp[0]->s_sr;
  add_perform(gain_perform, x, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n);
}

void gain_assist(Gain *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Input, (int) Slider Position", "(float) Ramp Time (ms)"},
              {"(signal) Scaled Input", "(int) Slider Position"});
}

void gain_preset(Gain *x, PresetState *s) {
  t_atom position;
  atom_setlong(&position, x->position);
  s->answer("int", {position});
}

}  // namespace

void register_gain_class() {
  gainClass = make_class("gain~", LOOM_METHOD(gain_new), LOOM_METHOD(z_dsp_free), sizeof(Gain),
                         LOOM_METHOD(gain_dsp), LOOM_METHOD(gain_assist));
  class_addmethod(gainClass, LOOM_METHOD(gain_int), "int", A_LONG, 0);
  class_addmethod(gainClass, LOOM_METHOD(gain_float), "float", A_FLOAT, 0);
  class_addmethod(gainClass, LOOM_METHOD(gain_bang), "bang", 0);
  class_addmethod(gainClass, LOOM_METHOD(gain_set), "set", A_LONG, 0);
  class_addmethod(gainClass, LOOM_METHOD(gain_time), "ft1", A_FLOAT, 0);
  class_addmethod(gainClass, LOOM_METHOD(gain_time), "interp", A_FLOAT, 0);
  add_preset_state(gainClass, LOOM_METHOD(gain_preset));
}

}  // namespace loom::rt::signal
