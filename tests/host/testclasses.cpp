/*
 * Defines the small box classes that tests put into patches to observe the host from inside. A
 * box's "dsp" method queues its perform routine with the arguments that routine later reads from
 * w[1] on, and the routines leave results in arrays indexed by the box's number. Tests read those
 * arrays through the functions at the end. register_classes() must run before any such box is
 * made, because it sets the class pointers the constructors use.
 */
#include "testclasses.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "loom/loom.h"
#include "poolclient.h"

namespace hosttest {

namespace {

// Atomic because perform routines may run on worker threads while the test's thread reads. Static
// storage starts at 0, which stands for "not run yet".
std::atomic<uintptr_t> threads[kProbes];
std::atomic<uint32_t> csrs[kProbes];
std::atomic<int> dsps[kProbes];
std::atomic<int> runs[kProbes];
std::atomic<bool> seen[kProbes];

// Keeps every stored number a valid array index: 63 stays 63, while 64 and -1 become 0 and share
// that entry with a real number 0.
int probe_index(t_atom_long n) { return n >= 0 && n < kProbes ? static_cast<int>(n) : 0; }

// ---- loomtest.gain~ ----
struct Gain {
  // The header comes first so that a pointer to the object is also a pointer to its header.
  t_pxobject ob;
  float gain;
};
t_class *gainClass;

void *gain_new(double g) {
  auto *x = static_cast<Gain *>(object_alloc(gainClass));
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  x->gain = static_cast<float>(g);
  return x;
}
t_int *gain_perform(t_int *w) {
  auto *in = reinterpret_cast<float *>(w[1]);
  auto *out = reinterpret_cast<float *>(w[2]);
  auto *x = reinterpret_cast<Gain *>(w[4]);
  for (long i = 0; i < static_cast<long>(w[3]); ++i) out[i] = in[i] * x->gain;
  // Skips the routine's own entry and its four arguments. The step must equal the count given to
  // dsp_add plus one, or the chain would go on at the wrong word.
  return w + 5;
}
void gain_dsp(Gain *x, t_signal **sp, short *) { dsp_add(gain_perform, 4, sp[0]->s_vec, sp[1]->s_vec, sp[0]->s_n, x); }

// ---- whoami~ ----
struct Whoami {
  t_pxobject ob;
  int n;
};
t_class *whoamiClass;

void *whoami_new(t_atom_long n) {
  auto *x = static_cast<Whoami *>(object_alloc(whoamiClass));
  z_dsp_setup(&x->ob, 1);
  x->n = probe_index(n);
  return x;
}
t_int *whoami_perform(t_int *w) {
  const int n = reinterpret_cast<Whoami *>(w[1])->n;
  threads[n] = this_thread();
  // The control register belongs to the thread, so it has to be read here, on the thread running
  // the chain.
  csrs[n] = loom_getcsr();
  return w + 2;
}
void whoami_dsp(Whoami *x, t_signal **, short *) {
  ++dsps[x->n];
  dsp_add(whoami_perform, 1, x);
}

// ---- scratchuser~ ----
struct ScratchUser {
  t_pxobject ob;
  int n;
  long bytes;
  PoolClient host;
  void **scratch;  // the host's scratch field of the slot, or the object's own pointer
  void *own;
};
t_class *scratchClass;

void *scratch_new(t_atom_long n, t_atom_long bytes) {
  auto *x = static_cast<ScratchUser *>(object_alloc(scratchClass));
  z_dsp_setup(&x->ob, 1);
  x->n = probe_index(n);
  x->bytes = bytes;
  // Looked up while the box is being created and kept for the "dsp" calls that follow.
  x->host = poolclient_find();
  return x;
}
t_int *scratch_perform(t_int *w) {
  auto *x = reinterpret_cast<ScratchUser *>(w[1]);
  // Read through the extra pointer on each run, so a block replaced after "dsp" is picked up
  // without compiling the chain again.
  void *mem = *x->scratch;
  if (mem) std::memset(mem, 0xA5, static_cast<size_t>(x->bytes));  // the sanitizers check the size
  // Overwritten by each run, so it tells about the latest one.
  seen[x->n] = mem != nullptr;
  ++runs[x->n];
  return w + 2;
}
// As the buffer readers do it: the host's scratch when it grants the request, else its own.
void scratch_dsp(ScratchUser *x, t_signal **, short *) {
  static t_symbol *const resize = gensym("temp_mem_resize");
  static t_symbol *const mem = gensym("get_temp_mem");
  // The size is requested first. Once granted, get_temp_mem yields the address of the slot's
  // pointer, not the memory itself.
  if (poolclient_slot_call(x->host, resize, x->bytes)) {
    x->scratch = reinterpret_cast<void **>(poolclient_slot_call(x->host, mem));
  } else {
    // "dsp" can come again with each compile, so the block from an earlier call is released before
    // a new one is made.
    std::free(x->own);
    x->own = std::malloc(static_cast<size_t>(x->bytes));
    x->scratch = &x->own;
  }
  dsp_add(scratch_perform, 1, x);
}

void scratch_free(ScratchUser *x) {
  // Frees only the object's own block; scratch may point into the host, which keeps its memory.
  std::free(x->own);
  z_dsp_free(&x->ob);
}

// ---- capture~ ----
std::vector<float> captures[kProbes];

struct Capture {
  t_pxobject ob;
  int n;
};
t_class *captureClass;

void *capture_new(t_atom_long n) {
  auto *x = static_cast<Capture *>(object_alloc(captureClass));
  z_dsp_setup(&x->ob, 1);
  x->n = probe_index(n);
  return x;
}
t_int *capture_perform(t_int *w) {
  auto *in = reinterpret_cast<const float *>(w[1]);
  std::vector<float> &into = captures[reinterpret_cast<Capture *>(w[3])->n];
  // Copies as many samples as "dsp" sized the vector for, so nothing is allocated while the chain
  // runs.
  std::copy(in, in + into.size(), into.begin());
  return w + 4;
}
void capture_dsp(Capture *x, t_signal **sp, short *) {
  captures[x->n].assign(static_cast<size_t>(sp[0]->s_n), 0.0f);
  dsp_add(capture_perform, 3, sp[0]->s_vec, sp[0]->s_n, x);
}

// ---- poke ----
struct Poke {
  t_object ob;
};
t_class *pokeClass;

void *poke_new() {
  auto *x = static_cast<Poke *>(object_alloc(pokeClass));
  PoolClient host = poolclient_find();
  // Outside a host there is nobody to ask, and the box is simply created.
  if (host.host) {
    t_atom a;
    atom_setsym(&a, gensym("gain"));
    typedmess(host.host, gensym("loadpatch"), 1, &a);
  }
  return x;
}

}  // namespace

uintptr_t this_thread() { return static_cast<uintptr_t>(pthread_self()); }
// Unlike box arguments, the n given to these readers is not clamped and must lie between 0 and 63.
uintptr_t thread_of(int n) { return threads[n].load(); }
uint32_t csr_of(int n) { return csrs[n].load(); }
int dsp_calls(int n) { return dsps[n].load(); }
void reset_threads() {
  for (auto &t : threads) t = 0;
  for (auto &c : csrs) c = 0;
  for (auto &d : dsps) d = 0;
}
int scratch_runs(int n) { return runs[n].load(); }
bool scratch_seen(int n) { return seen[n].load(); }
void reset_scratch() {
  for (auto &r : runs) r = 0;
  for (auto &s : seen) s = false;
}

std::vector<float> captured(int n) { return captures[n]; }

void register_classes() {
  static std::once_flag once;
  // Every HostTest constructor calls this, but the classes may be registered only once per
  // process.
  std::call_once(once, [] {
    gainClass = class_new("loomtest.gain~", LOOM_METHOD(gain_new), LOOM_METHOD(z_dsp_free), sizeof(Gain), nullptr, A_DEFFLOAT, 0);
    class_addmethod(gainClass, LOOM_METHOD(gain_dsp), "dsp", A_CANT, 0);
    class_dspinit(gainClass);
    class_register(CLASS_BOX, gainClass);

    whoamiClass = class_new("whoami~", LOOM_METHOD(whoami_new), LOOM_METHOD(z_dsp_free), sizeof(Whoami), nullptr, A_DEFLONG, 0);
    class_addmethod(whoamiClass, LOOM_METHOD(whoami_dsp), "dsp", A_CANT, 0);
    class_dspinit(whoamiClass);
    class_register(CLASS_BOX, whoamiClass);

    // Has its own free routine because of the malloc'ed block; the other signal classes need only
    // z_dsp_free.
    scratchClass = class_new("scratchuser~", LOOM_METHOD(scratch_new), LOOM_METHOD(scratch_free), sizeof(ScratchUser),
                             nullptr, A_DEFLONG, A_DEFLONG, 0);
    class_addmethod(scratchClass, LOOM_METHOD(scratch_dsp), "dsp", A_CANT, 0);
    class_dspinit(scratchClass);
    class_register(CLASS_BOX, scratchClass);

    captureClass = class_new("capture~", LOOM_METHOD(capture_new), LOOM_METHOD(z_dsp_free), sizeof(Capture), nullptr,
                             A_DEFLONG, 0);
    class_addmethod(captureClass, LOOM_METHOD(capture_dsp), "dsp", A_CANT, 0);
    class_dspinit(captureClass);
    class_register(CLASS_BOX, captureClass);

    pokeClass = class_new("poke", LOOM_METHOD(poke_new), nullptr, sizeof(Poke), nullptr, 0);
    class_register(CLASS_BOX, pokeClass);
  });
}

}  // namespace hosttest
