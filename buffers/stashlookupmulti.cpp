// stashlookupmulti~: stashlookup~ with a second signal that moves every read by whole frames,
// so one position signal can play the same range at several places.
#include <cstdio>

#include "stash_reader.h"
#include "vector_entry.h"

namespace {

// Both this object and stashlookup~ are a StashReader; the template argument true and the extra
// offset vector are what set this one's perform routine apart.
t_class *stashlookupmulti_class = nullptr;

// Two signal inlets, so in the dsp method the output is sp[2], not sp[1].
void *stashlookupmulti_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<StashReader *>(object_alloc(stashlookupmulti_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->header, 2);
  stash_reader_setup(x, argc, argv);
  return x;
}

// Five words follow the entry and the kernel: position w[2], frame offset w[3], output w[4],
// vector size w[5], object w[6]. The next routine therefore starts at w + 7.
t_int *stashlookupmulti_perform(t_int *w) {
  stash_reader_run<true>(reinterpret_cast<StashReader *>(w[6]), reinterpret_cast<const float *>(w[2]),
                         reinterpret_cast<const float *>(w[3]), reinterpret_cast<float *>(w[4]), long(w[5]));
  return w + 7;
}

// Runs whatever is connected: unconnected inlets read as zero.
void stashlookupmulti_dsp(StashReader *x, t_signal **sp, short *) {
  const long n = sp[0]->s_n;
  stash_reader_prepare(x, n, sp[2]->s_vec);
  // This order and the count of 5 must match the indices read in stashlookupmulti_perform. The
  // vector size travels as a pointer because chain words are pointer-sized.
  vector_entry_add(stashlookupmulti_perform, 5, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec,
                   reinterpret_cast<void *>(n), x);
}

void stashlookupmulti_assist(StashReader *, void *, long which, long index, char *text) {
  // The index matters only for inlets: 0 is the position, any other the offset.
  const char *s = which != ASSIST_INLET ? "(signal) Output"
                  : index == 0          ? "(signal) Position Input (0-1)"
                                        : "(signal) Sample Offset";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", s);
}

}  // namespace

LOOM_MODULE_MAIN {
  buffer_access_init();
  t_class *c = class_new("stashlookupmulti~", LOOM_METHOD(stashlookupmulti_new),
                         LOOM_METHOD(stash_reader_free), sizeof(StashReader), nullptr, A_GIMME, 0);
  class_dspinit(c);
  stash_reader_add_methods(c);
  class_addmethod(c, LOOM_METHOD(stashlookupmulti_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(stashlookupmulti_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  stashlookupmulti_class = c;
  return 0;
}
