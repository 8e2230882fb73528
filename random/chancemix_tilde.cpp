// chancemix~: per sample, a trigger below 1 gives 0, a trigger of 1 (up to 2) a uniform value
// and a trigger of 2 or more a draw from the mixture of chancemix_table.h.
#include <cstddef>
#include <cstdio>

#include "chancemix_table.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "chancemix~";

// "list" arrives on a message thread while the perform routine reads the table on the audio
// thread. It is written into `staged` under `busy`; the perform routine tries `busy` once per
// vector and, when it gets it, takes a staged table over. So new parameters apply from the next
// vector, and the audio thread never waits.
struct Chancemix {
  t_pxobject ob;
  WellState generator;
  ChancemixTable table;  // read by the perform routine only
  ChancemixTable staged;
  volatile t_int32 busy;
  volatile t_int32 hasStaged;
  void *outlet;
};
static_assert(offsetof(Chancemix, generator) == sizeof(t_pxobject), "the generator follows the header");

void *chancemix_new(t_atom_long) {
  auto *x = static_cast<Chancemix *>(object_alloc(s_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->outlet = outlet_new(x, "signal");
  well_seed(&x->generator);
  chancemix_table_init(&x->table);
  return x;
}

void chancemix_list(Chancemix *x, t_symbol *, long argc, t_atom *argv) {
  while (loom_atomic_cas32(&x->busy, 1, 0) != 0) loom_cpu_pause();
  ChancemixTable next = loom_atomic_load32(&x->hasStaged) ? x->staged : x->table;
  const char *refused = chancemix_table_set(&next, argc, argv);
  if (!refused) {
    x->staged = next;
    loom_atomic_store32(&x->hasStaged, 1);
  }
  loom_atomic_store32(&x->busy, 0);
  if (refused) object_error(&x->ob.z_ob, "%s", refused);
}

// Words: trigger input, output, vector size, object.
t_int *chancemix_perform(t_int *w) {
  const float *in = reinterpret_cast<const float *>(w[1]);
  float *out = reinterpret_cast<float *>(w[2]);
  const long n = long(w[3]);
  auto *x = reinterpret_cast<Chancemix *>(w[4]);
  if (loom_atomic_cas32(&x->busy, 1, 0) == 0) {
    if (x->hasStaged) {
      x->table = x->staged;
      x->hasStaged = 0;
    }
    loom_atomic_store32(&x->busy, 0);
  }
  WellState *g = &x->generator;
  const ChancemixTable &table = x->table;
  // Compared as floats: the trigger truncated toward zero is 0 below 1 (NaN included), 1 from
  // 1 up to 2, 2 or more from 2 on, with no integer conversion to overflow.
  for (long i = 0; i < n; ++i) {
    const float t = in[i];
    out[i] = t >= 2.0f   ? float(chancemix_draw(table, g))
             : t >= 1.0f ? float(well_uniform_below_one_f32(g))
                         : 0.0f;
  }
  return w + 5;
}

void chancemix_dsp(Chancemix *x, t_signal **sp, short *) {
  dsp_add(chancemix_perform, 4, sp[0]->s_vec, sp[1]->s_vec, static_cast<t_int>(sp[0]->s_n), x);
}

void chancemix_assist(Chancemix *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_OUTLET ? "Random Vals Out" : "Triggers / Parameters");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(chancemix_new), LOOM_METHOD(z_dsp_free), sizeof(Chancemix),
                         nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(chancemix_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(chancemix_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(chancemix_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
