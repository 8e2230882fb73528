// stashlookup~: plays a range of one channel of a buffer~ or stash~ from a 0..1 position signal.
#include <cstdio>

#include "stash_reader.h"
#include "vector_entry.h"

namespace {

// Assigned at the end of main; stashlookup_new allocates every instance from it.
t_class *stashlookup_class = nullptr;

// One signal inlet, for the position. The signal header is set up before the shared reader state,
// and a failed allocation returns null before either is touched.
void *stashlookup_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<StashReader *>(object_alloc(stashlookup_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->header, 1);
  stash_reader_setup(x, argc, argv);
  return x;
}

// The words added in stashlookup_dsp start at w[2], after the entry and the kernel: position,
// output, vector size, object. Hence w + 6, which is 2 plus 4 words; a wrong step would send the
// chain into the middle of the next routine's words.
t_int *stashlookup_perform(t_int *w) {
  stash_reader_run<false>(reinterpret_cast<StashReader *>(w[5]), reinterpret_cast<const float *>(w[2]),
                          nullptr, reinterpret_cast<float *>(w[3]), long(w[4]));
  return w + 6;
}

void stashlookup_dsp(StashReader *x, t_signal **sp, short *count) {
  const long n = sp[0]->s_n;
  // Comes before the connection test, so the reader is prepared even when no routine joins the
  // chain.
  stash_reader_prepare(x, n, sp[1]->s_vec);
  // Nothing to do unless a position comes in and the result goes somewhere.
  if (!count[0] || !count[1]) return;
  vector_entry_add(stashlookup_perform, 4, sp[0]->s_vec, sp[1]->s_vec, reinterpret_cast<void *>(n), x);
}

void stashlookup_assist(StashReader *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_INLET ? "(signal) Position Input (0-1)" : "(signal) Output");
}

}  // namespace

LOOM_MODULE_MAIN {
  buffer_access_init();
  t_class *c = class_new("stashlookup~", LOOM_METHOD(stashlookup_new), LOOM_METHOD(stash_reader_free),
                         sizeof(StashReader), nullptr, A_GIMME, 0);
  class_dspinit(c);
  stash_reader_add_methods(c);
  class_addmethod(c, LOOM_METHOD(stashlookup_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(stashlookup_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  stashlookup_class = c;
  return 0;
}
