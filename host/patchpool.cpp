// patchpool~: hosts up to 4096 copies of patches in numbered slots and runs their signal
// chains once per vector, on the audio thread and worker threads of its own, by a fixed
// thread map or by load balancing.
#include <cstring>

#include "shared/arguments.h"
#include "shared/methods.h"
#include "shared/pool_records.h"

namespace {

t_class *patchpool_class;

// Asked once, when the class registers, and kept for every instance.
long processor_count() {
  static const long count = loom_processor_count() > 0 ? loom_processor_count() : 1;
  return count;
}

void patchpool_free(PoolHost *x);

void *patchpool_new(t_symbol *, long argc, t_atom *argv) {
  const HostSymbols &sy = host_symbols();
  HostArgs args = host_read_args(argc, argv, processor_count());
  auto *x = static_cast<PoolHost *>(object_alloc(patchpool_class));
  if (!x) return nullptr;
  x->sigInCount = static_cast<t_int32>(args.sigInCount);
  x->sigOutCount = static_cast<t_int32>(args.sigOutCount);
  x->msgInCount = static_cast<t_int32>(args.msgInCount);
  x->msgOutCount = static_cast<t_int32>(args.msgOutCount);
  // A host created inside a hosted patch runs on its own host's threads unless told otherwise.
  x->multithread = is_host_object(sy.patchPool->s_thing) ? 0 : 1;
  x->staticMapWanted = x->staticMapNow = 1;
  x->vectorSize = 64;
  x->sampleRate = 44100;
  bool made = patchpool_workers_start(x, args.threadCount);
  x->activeThreads = x->threadCount;
  if (!host_make_ports(x) || !made) {
    object_error(&x->ob.z_ob, "not enough memory");
    object_free(x);
    return nullptr;
  }

  x->parentPatcher = gensym("#P")->s_thing;
  if (args.patchName) host_load(x, 0, -1, args.patchName, args.patchArgCount, args.patchArgs);
  return x;
}

void patchpool_free(PoolHost *x) {
  z_dsp_free(&x->ob);
  patchpool_workers_stop(x);
  host_free_slots(x);
  scratch_release(x->scratchStore);
  host_free_ports(x);
}

// ---- processing ---------------------------------------------------------------------------

bool eligible(PatchSlot *s, t_int32 scratchSize) {
  return flag_get(s->ready) && flag_get(s->on) && s->chain && word_get(s->scratchNeeded) <= scratchSize;
}

// Every thread reads every slot's flags each cycle, so a slot's record is written only when
// its output array or scratch region really changes: in static mode, after the first cycle,
// the records stay clean in every processor's cache.
void run_slot(PatchSlot *s, t_sample **outputs, void *scratch) {
  if (s->outputs != outputs) s->outputs = outputs;
  if (s->scratch != scratch) s->scratch = scratch;
  dspchain_tick(s->chain);
}

}  // namespace

void patchpool_run_slots(PoolHost *x, t_sample **outputs, void *scratch, t_int32 scratchSize, long b, long n,
                         long vectorSize) {
  for (long k = 0; k < x->sigOutCount; ++k) std::memset(outputs[k], 0, sizeof(t_sample) * vectorSize);
  long count = word_get(x->slotCount);
  if (word_get(x->staticMapNow)) {
    for (long i = 0; i < count; ++i) {
      PatchSlot *s = x->slots[i];
      if (eligible(s, scratchSize) && s->threadNow % n == b) run_slot(s, outputs, scratch);
    }
    return;
  }
  // Load balancing: each thread starts at its own share and goes round all slots, taking
  // every eligible slot that nobody has claimed in this cycle.
  long start = count / n * b;
  for (long k = 0; k < count; ++k) {
    PatchSlot *s = x->slots[(start + k) % count];
    // A look first: a slot another thread has claimed is passed over without taking its line.
    if (word_get(s->claimed) == 0 && eligible(s, scratchSize) && loom_atomic_cas32(&s->claimed, 1, 0) == 0)
      run_slot(s, outputs, scratch);
  }
}

namespace {

t_int *patchpool_perform(t_int *w) {
  auto *records = reinterpret_cast<WorkerRecord *>(w[1]);
  PoolHost *x = records[0].host;
  long v = records[0].vectorSize;
  cycle_begin(x->cycleCount);

  // Every setting is read once here, so one cycle never mixes two.
  long n = word_get(x->activeThreads);
  word_set(x->cycleThreads, static_cast<t_int32>(n));
  for (long k = 0; k < x->sigOutCount; ++k) std::memset(x->sigOuts[k], 0, sizeof(t_sample) * v);
  if (!x->ob.z_disabled) {
    long count = word_get(x->slotCount);
    bool threaded = count > 1 && word_get(x->multithread) != 0 && n > 1;
    t_int32 staticMap = word_get(x->staticMapWanted);
    word_set(x->staticMapNow, staticMap);
    if (!staticMap)
      for (long i = 0; i < count; ++i)
        if (word_get(x->slots[i]->claimed) != 0) word_set(x->slots[i]->claimed, 0);
    if (loom_atomic_cas32(&x->mapChanged, 0, 1) == 1)
      for (long i = 0; i < count; ++i) x->slots[i]->threadNow = word_get(x->slots[i]->threadWanted);

    ScratchStore &store = x->scratchStore;
    if (scratch_swap(store)) {
      size_t stride = scratch_stride(store.currentSize);
      for (long j = 0; j < x->threadCount; ++j) {
        x->workers[j].scratch = static_cast<char *>(store.currentBlock) + stride * j;
        x->workers[j].scratchSize = store.currentSize;
      }
    }

    if (threaded)
      patchpool_dispatch(x, n, v);
    else
      patchpool_run_slots(x, x->sigOuts, records[0].scratch, records[0].scratchSize, 0, 1, v);
  }
  cycle_end(x->cycleCount);
  return w + 2;
}

void patchpool_dsp(PoolHost *x, t_signal **sp, short *) {
  long n, sr;
  host_dsp_format(x, sp, &n, &sr);
  for (long j = 0; j < x->threadCount; ++j) x->workers[j].vectorSize = static_cast<t_int32>(n);

  bool failed = false;
  if (n * static_cast<long>(sizeof(t_sample)) != x->workerBufferBytes) {
    for (long j = 0; j < x->threadCount; ++j)
      for (long k = 0; k < x->sigOutCount; ++k) {
        t_sample *&buffer = x->workers[j].outputs[k];
        host_aligned_free(buffer);
        buffer = static_cast<t_sample *>(host_aligned_alloc(sizeof(t_sample) * n));
        if (!buffer) failed = true;
      }
    if (failed) {
      object_error(&x->ob.z_ob, "not enough memory");
      x->ob.z_disabled = 1;
      x->memoryFailed = 1;
      x->workerBufferBytes = 0;  // some buffers are missing: the next "dsp" allocates them all
    }
  }

  host_recompile_slots(x, n, sr);

  // Silence after a failed allocation lasts until a "dsp" call allocates again; the routine
  // is added either way, since it is what keeps the outputs silent while the host is disabled.
  if (!failed) {
    if (x->memoryFailed) x->ob.z_disabled = 0;
    x->memoryFailed = 0;
    x->workerBufferBytes = static_cast<t_int32>(n * sizeof(t_sample));
  }
  dsp_add(patchpool_perform, 1, x->workers);
  word_set(x->vectorSize, static_cast<t_int32>(n));
  word_set(x->sampleRate, static_cast<t_int32>(sr));
}

// ---- messages -----------------------------------------------------------------------------

void patchpool_loadpatch(PoolHost *x, t_symbol *, long argc, t_atom *argv) {
  host_loadpatch(x, argc, argv, true);
}

void patchpool_multithread(PoolHost *x, t_atom_long on) { word_set(x->multithread, on); }

void patchpool_activethreads(PoolHost *x, t_atom_long n) {
  word_set(x->activeThreads, n < 1 ? 1 : (n > x->threadCount ? x->threadCount : n));
}

void patchpool_threadmap(PoolHost *x, t_atom_long slotNumber, t_atom_long thread) {
  long i = static_cast<long>(slotNumber) - 1;
  if (thread == 0 || i < 0 || i >= word_get(x->slotCount)) return;
  word_set(x->slots[i]->threadWanted, static_cast<t_int32>(thread > 0 ? thread - 1 : i));
  word_set(x->mapChanged, 1);
}

void patchpool_autoloadbalance(PoolHost *x, t_atom_long on) { word_set(x->staticMapWanted, on == 0 ? 1 : 0); }

// ---- queries with patchpool~'s own answers ------------------------------------------------

t_int patchpool_get_declared_sigins(t_object *x) { return host_of<PoolHost>(x)->sigInCount; }
t_int patchpool_get_declared_sigouts(t_object *x) { return host_of<PoolHost>(x)->sigOutCount; }
t_int patchpool_get_sigins(t_object *x) { return reinterpret_cast<t_int>(host_of<PoolHost>(x)->sigIns); }
t_int patchpool_temp_mem_resize(t_object *xo, t_int n, t_int bytes) {
  PoolHost *x = host_of<PoolHost>(xo);
  return host_temp_mem_resize(x, n, bytes, x->threadCount);
}

}  // namespace

t_symbol *host_class(const PoolHost *) { return host_symbols().patchpoolClass; }

LOOM_MODULE_MAIN {
  t_class *c = class_new("patchpool~", LOOM_METHOD(patchpool_new), LOOM_METHOD(patchpool_free),
                         sizeof(PoolHost), nullptr, A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_loadpatch), "loadpatch", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_multithread), "multithread", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_activethreads), "activethreads", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_threadmap), "threadmap", A_LONG, A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_autoloadbalance), "autoloadbalance", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(host_assist<PoolHost>), "assist", A_CANT, 0);
  host_add_common_methods<PoolHost>(c);
  class_addmethod(c, LOOM_METHOD(patchpool_get_declared_sigins), "get_declared_sigins", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_get_declared_sigouts), "get_declared_sigouts", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_get_sigins), "get_sigins", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchpool_temp_mem_resize), "temp_mem_resize", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  processor_count();
  host_symbols();
  patchpool_class = c;
  return 0;
}
