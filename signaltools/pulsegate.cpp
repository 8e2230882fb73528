// pulsegate~ [spacing]: passes a trigger (any sample that is not 0) only when the last passed
// one is at least `spacing` samples back; the rest become 0.
#include <atomic>
#include <cstdio>

#include "loom/loom.h"

namespace {

t_class *pulsegate_class = nullptr;

struct PulseGate {
  t_pxobject ob;
  t_int32 minSpacing;      // smallest distance in samples between two passed triggers, >= 1
  t_int32 blockCount;      // samples still blocked after the last passed trigger (audio thread)
  t_int32 spacingChanged;  // 1: a new spacing waits for the start of the next vector
};

void *pulsegate_new(t_atom_long spacing) {
  auto *x = static_cast<PulseGate *>(object_alloc(pulsegate_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  x->minSpacing = spacing < 1 ? 1 : static_cast<t_int32>(spacing);
  x->blockCount = 0;
  return x;
}

// A message may arrive while a vector is processed; were it to clear the blocking itself, the
// kernel's write-back at the end of that vector could undo it. So the new spacing is handed
// over through a flag that the kernel takes at the start of a vector.
void pulsegate_int(PulseGate *x, t_atom_long spacing) {
  std::atomic_ref<t_int32>(x->minSpacing)
      .store(spacing < 1 ? 1 : static_cast<t_int32>(spacing), std::memory_order_relaxed);
  std::atomic_ref<t_int32>(x->spacingChanged).store(1, std::memory_order_release);
}

// Words: input, output, vector size, object.
t_int *pulsegate_perform(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[1]);
  float *out = reinterpret_cast<float *>(w[2]);
  const long n = long(w[3]);
  auto *x = reinterpret_cast<PulseGate *>(w[4]);
  t_int32 block = x->blockCount;
  if (std::atomic_ref<t_int32>(x->spacingChanged).exchange(0, std::memory_order_acquire)) block = 0;
  const t_int32 spacing = std::atomic_ref<t_int32>(x->minSpacing).load(std::memory_order_relaxed);
  for (long i = 0; i < n; ++i) {
    const float v = in[i];
    if (v != 0.0f && block == 0) {
      out[i] = v;
      block = spacing - 1;
    } else {
      out[i] = 0.0f;
      if (block > 0) --block;
    }
  }
  x->blockCount = block;
  return w + 5;
}

void pulsegate_dsp(PulseGate *x, t_signal **sp, short *) {
  x->blockCount = 0;
  dsp_add(pulsegate_perform, 4, sp[0]->s_vec, sp[1]->s_vec, static_cast<t_int>(sp[0]->s_n), x);
}

void pulsegate_assist(PulseGate *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_INLET ? "(signal) Triggers In " : "(signal) Triggers Out");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("pulsegate~", LOOM_METHOD(pulsegate_new), LOOM_METHOD(z_dsp_free), sizeof(PulseGate),
                         nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(pulsegate_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(pulsegate_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(pulsegate_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  pulsegate_class = c;
  return 0;
}
