// driftcut~ [mode]: a DC-blocking filter, y = 0.99 y1 + x - x1, whose state a reset trigger
// clears on its own sample: to silence (mode 0: the output on that sample is the input) or to
// the current input (any other mode: the output on that sample is 0).
#include <cstdio>

#include "chain_entry.h"
#include "denormal_flush.h"

namespace {

t_class *driftcut_class = nullptr;

struct DriftCut {
  t_pxobject ob;
  double x1;  // previous input
  double y1;  // previous output
  t_int32 resetMode;
};

void *driftcut_new(t_atom_long mode) {
  auto *x = static_cast<DriftCut *>(object_alloc(driftcut_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 2);
  outlet_new(x, "signal");
  x->x1 = x->y1 = 0.0;
  x->resetMode = mode != 0;
  return x;
}

// Words after the kernel's own: input, reset, output, vector size, object.
template <bool kResetToInput>
t_int *driftcut_perform(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[2]);
  const float *reset = reinterpret_cast<const float *>(w[3]);
  float *out = reinterpret_cast<float *>(w[4]);
  const long n = long(w[5]);
  auto *x = reinterpret_cast<DriftCut *>(w[6]);
  constexpr double kPole = 0.99;
  double x1 = x->x1, y1 = x->y1;
  for (long i = 0; i < n; ++i) {
    const double in_i = in[i];
    if (reset[i] != 0.0f) {
      x1 = kResetToInput ? in_i : 0.0;
      y1 = 0.0;
    }
    const double y = kPole * y1 + (in_i - x1);
    out[i] = flush_output(y);
    y1 = flush_state(y);
    x1 = in_i;
  }
  x->x1 = x1;
  x->y1 = y1;
  return w + 7;
}

void driftcut_dsp(DriftCut *x, t_signal **sp, short *) {
  chain_entry_add(x->resetMode ? driftcut_perform<true> : driftcut_perform<false>, 5, sp[0]->s_vec,
                  sp[1]->s_vec, sp[2]->s_vec, reinterpret_cast<void *>(t_int(sp[0]->s_n)), x);
}

void driftcut_assist(DriftCut *, void *, long which, long index, char *text) {
  if (which == ASSIST_OUTLET)
    std::snprintf(text, ASSIST_STRING_MAX, "(signal) Output");
  else if (index == 0 || index == 1)
    std::snprintf(text, ASSIST_STRING_MAX, "%s", index == 0 ? "(signal) Input" : "(signal) Reset Trigger");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("driftcut~", LOOM_METHOD(driftcut_new), LOOM_METHOD(z_dsp_free), sizeof(DriftCut),
                         nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(driftcut_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(driftcut_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  driftcut_class = c;
  return 0;
}
