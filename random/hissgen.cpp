// hissgen~: white noise, uniform in -1..1 (both ends reachable as floats), from a WELL1024a
// generator of the object's own, seeded at creation and never reseeded.
#include <cstddef>
#include <cstdio>

#include "hissgen_kernel.h"
#include "loom/loom.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "hissgen~";

struct Hissgen {
  t_pxobject ob;
  WellState generator;
};
static_assert(offsetof(Hissgen, generator) == sizeof(t_pxobject), "the generator follows the header");

void *hissgen_new() {
  auto *x = static_cast<Hissgen *>(object_alloc(s_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  well_seed(&x->generator);
  return x;
}

// Words: output, vector size, object.
t_int *hissgen_perform(t_int *w) {
  hissgen_fill(&reinterpret_cast<Hissgen *>(w[3])->generator, reinterpret_cast<float *>(w[1]), long(w[2]));
  return w + 4;
}

void hissgen_dsp(Hissgen *x, t_signal **sp, short *) {
  dsp_add(hissgen_perform, 3, sp[0]->s_vec, static_cast<t_int>(sp[0]->s_n), x);
}

void hissgen_assist(Hissgen *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s", which == ASSIST_OUTLET ? "(signal) Noise" : "(signal) Dummy");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c =
      class_new(kClassName, LOOM_METHOD(hissgen_new), LOOM_METHOD(z_dsp_free), sizeof(Hissgen), nullptr, 0);
  class_addmethod(c, LOOM_METHOD(hissgen_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(hissgen_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
