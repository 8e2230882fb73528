// grainclock~ [hires] [retrigger]: drives one voice. An accepted trigger starts a ramp that runs
// sample by sample to the end of its length; outputs are the position in ms (with its fine part
// on an extra outlet in high resolution), the position normalised to 0-1, the accepted
// triggers and a busy flag.
#include <cstdio>

#include "loom/loom.h"

namespace {

t_class *grainclock_class = nullptr;

struct GrainClock {
  t_pxobject ob;
  t_int32 retrigger;  // non-zero: triggers are accepted while a ramp runs
  t_int32 hiRes;      // non-zero: an outlet carries the fine part of the position
  double position;    // samples into the current ramp
  double length;      // samples of the current ramp
  double inverseLength;
  double outputOffset;  // ms added to the position output, latched at each accepted trigger
  double samplesPerMs;
};

void *grainclock_new(t_atom_long hiRes, t_atom_long retrigger) {
  auto *x = static_cast<GrainClock *>(object_alloc(grainclock_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 4);
  x->hiRes = hiRes != 0;
  x->retrigger = retrigger != 0;
  for (int k = x->hiRes ? 5 : 4; k > 0; --k) outlet_new(x, "signal");
  // Idle from the start: the position stands at the end of a ramp of one sample.
  x->position = x->length = x->inverseLength = 1.0;
  x->outputOffset = 0.0;
  return x;
}

// Words: triggers, lengths, offsets, output offsets, position, [fine position,] normalised
// position, triggers out, busy, vector size, object.
template <bool kHiRes>
t_int *grainclock_perform(t_int *w) {
  const float *trig = reinterpret_cast<const float *>(w[1]);
  const float *len = reinterpret_cast<const float *>(w[2]);
  const float *off = reinterpret_cast<const float *>(w[3]);
  const float *outOff = reinterpret_cast<const float *>(w[4]);
  float *outPos = reinterpret_cast<float *>(w[5]);
  float *outFine = kHiRes ? reinterpret_cast<float *>(w[6]) : nullptr;
  constexpr int o = kHiRes ? 7 : 6;
  float *outNorm = reinterpret_cast<float *>(w[o]);
  float *outTrig = reinterpret_cast<float *>(w[o + 1]);
  float *outBusy = reinterpret_cast<float *>(w[o + 2]);
  const long n = long(w[o + 3]);
  auto *x = reinterpret_cast<GrainClock *>(w[o + 4]);

  double position = x->position, length = x->length, inverseLength = x->inverseLength;
  double outputOffset = x->outputOffset;
  const double samplesPerMs = x->samplesPerMs, msPerSample = 1.0 / samplesPerMs;
  const bool retrigger = x->retrigger;

  for (long i = 0; i < n; ++i) {
    const float t = trig[i], l = len[i], s = off[i], u = outOff[i];
    double start = position;
    float accepted = 0.0f;
    // Comparisons with NaN fail, so a NaN length or offset drops the trigger.
    if (t != 0.0f && l > 0.0f && s < 1.0f && (retrigger || position >= length)) {
      outputOffset = u;
      length = double(l) * samplesPerMs;
      inverseLength = 1.0 / length;
      start = s < 0.0f ? 0.0 : double(s);
      accepted = 1.0f;
    }
    position = start + 1.0;
    if (position > length) position = length;
    const double p = outputOffset + position * msPerSample;
    outPos[i] = float(p);
    if constexpr (kHiRes) outFine[i] = float(p - double(float(p)));
    outNorm[i] = float(position * inverseLength);
    outTrig[i] = accepted;
    outBusy[i] = position < length ? 1.0f : 0.0f;
  }
  x->position = position;
  x->length = length;
  x->inverseLength = inverseLength;
  x->outputOffset = outputOffset;
  return w + o + 5;
}

void grainclock_dsp(GrainClock *x, t_signal **sp, short *) {
  x->samplesPerMs = double(sp[0]->s_sr) / 1000.0;
  const t_int n = sp[0]->s_n;
  if (x->hiRes)
    dsp_add(grainclock_perform<true>, 11, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
            sp[4]->s_vec, sp[5]->s_vec, sp[6]->s_vec, sp[7]->s_vec, sp[8]->s_vec, n, x);
  else
    dsp_add(grainclock_perform<false>, 10, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec,
            sp[4]->s_vec, sp[5]->s_vec, sp[6]->s_vec, sp[7]->s_vec, n, x);
}

void grainclock_assist(GrainClock *x, void *, long which, long index, char *text) {
  static const char *const inlets[] = {"(signal) Triggers", "(signal) Lengths", "(signal) Subsample Offset",
                                       "(signal) Output Offset"};
  static const char *const outlets[] = {"(signal) Position (ms)", "(signal) Position Hi-Res (ms)",
                                        "(signal) Normalised Position (0-1)", "(signal) Triggers",
                                        "(signal) Busy"};
  if (which == ASSIST_INLET) {
    if (index >= 0 && index < 4) std::snprintf(text, ASSIST_STRING_MAX, "%s", inlets[index]);
    return;
  }
  // Without the fine outlet, outlets from 1 on read the texts one further along.
  const long k = !x->hiRes && index >= 1 ? index + 1 : index;
  if (k >= 0 && k < 5) std::snprintf(text, ASSIST_STRING_MAX, "%s", outlets[k]);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("grainclock~", LOOM_METHOD(grainclock_new), LOOM_METHOD(z_dsp_free),
                         sizeof(GrainClock), nullptr, A_DEFLONG, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(grainclock_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(grainclock_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  grainclock_class = c;
  return 0;
}
