// patchchain~: the serial patch host. Its slots run one after another on the audio thread as
// a chain of effects: the host's inputs feed the first slot that runs, each slot's outputs
// feed the next, and the outputs of the last slot that ran leave the host.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "shared/arguments.h"
#include "shared/methods.h"

namespace {

// One hosted patch and its place in the chain. The perform routine reads ready, on, chain and
// scratchNeeded to decide whether the slot runs, and writes outputs and scratch just before
// ticking its chain.
struct ChainSlot {
  t_object *patcher;
  t_dspchain *chain;
  t_symbol *nameSymbol;
  char fileName[kFileNameChars];
  short path;
  short argCount;
  t_atom args[kMaxPatchArgs];
  t_sample **outputs;   // the stage's buffers that pool.out~ objects add into
  uint8_t ready;
  uint8_t on;
  uint8_t busy;
  // The slot is passed over for as long as this exceeds the size of the host's current scratch
  // block.
  t_int32 scratchNeeded;
  void *scratch;
  t_int32 serial;       // advanced whenever the slot is emptied
};

struct ChainHost {
  t_pxobject ob;
  t_object *parentPatcher;
  ChainSlot *slots[kMaxSlots];
  t_int32 slotCount;
  t_int32 loadingCount;
  t_int32 target;
  t_int32 vectorSize;
  t_int32 sampleRate;
  t_int32 sigInCount;
  t_int32 sigOutCount;
  t_int32 chainCount;        // signals passed from slot to slot
  t_int32 msgInCount;
  t_int32 msgOutCount;
  t_sample **sigIns;
  t_sample **sigOuts;
  t_sample **stageInputs;    // the inputs of the slot being run (what "get_sigins" hands out)
  t_sample **bufferA;
  t_sample **bufferB;
  void **msgInOutlets;
  void **msgOutlets;
  t_int32 inletCount;
  ScratchStore scratchStore;
  t_int32 cycleCount;        // odd while a cycle runs (see cycle_wait)
  t_int32 dspSeen;           // 1 once the host has had "dsp": from then on a load compiles its slot
};

// With the header at offset 0, a pointer to the host and a pointer to its header are the same
// address, which the casts between object and host pointers depend on.
static_assert(std::is_standard_layout_v<ChainHost> && offsetof(ChainHost, ob) == 0,
              "a patchchain~ is a signal object: its record starts with the signal header");

t_class *patchchain_class;

t_symbol *host_class(const ChainHost *) { return host_symbols().patchchainClass; }

void patchchain_free(ChainHost *x);

// All port and buffer arrays are attempted before the single test below, so any failure takes one
// path: object_free, which runs patchchain_free on a host that may be only partly built.
void *patchchain_new(t_symbol *, long argc, t_atom *argv) {
  HostArgs args = host_read_args(argc, argv, 0);
  auto *x = static_cast<ChainHost *>(object_alloc(patchchain_class));
  if (!x) return nullptr;
  x->sigInCount = static_cast<t_int32>(args.sigInCount);
  x->sigOutCount = static_cast<t_int32>(args.sigOutCount);
  x->msgInCount = static_cast<t_int32>(args.msgInCount);
  x->msgOutCount = static_cast<t_int32>(args.msgOutCount);
  // The larger count lets one set of vectors serve both ends. With 2 inputs and 4 outputs it is 4,
  // and the first slot finds silence in channels 2 and 3; with 4 inputs and 2 outputs, the last
  // slot's channels 2 and 3 are dropped.
  x->chainCount = x->sigInCount > x->sigOutCount ? x->sigInCount : x->sigOutCount;
  // Placeholders until the first "dsp" call stores the real vector size and sample rate.
  x->vectorSize = 64;
  x->sampleRate = 44100;
  bool made = host_make_ports(x);
  x->stageInputs = reinterpret_cast<t_sample **>(host_pointer_array(x->chainCount));
  x->bufferA = reinterpret_cast<t_sample **>(host_pointer_array(x->chainCount));
  x->bufferB = reinterpret_cast<t_sample **>(host_pointer_array(x->chainCount));
  if (!made || !x->stageInputs || !x->bufferA || !x->bufferB) {
    object_error(&x->ob.z_ob, "not enough memory");
    object_free(x);
    return nullptr;
  }
  x->parentPatcher = gensym("#P")->s_thing;
  if (args.patchName) host_load(x, 0, -1, args.patchName, args.patchArgCount, args.patchArgs);
  return x;
}

// Frees the vectors but not the array that holds them, which the caller still owns. A null array
// is accepted, as a failed creation can leave one.
void free_buffers(t_sample **buffers, long count) {
  if (!buffers) return;
  for (long k = 0; k < count; ++k) {
    host_aligned_free(buffers[k]);
    buffers[k] = nullptr;
  }
}

// z_dsp_free must come first: it takes the host out of the signal chain, so the perform routine
// can't run on slots and buffers that are being freed. The vectors go before the arrays, since
// free_buffers reaches them through the arrays.
void patchchain_free(ChainHost *x) {
  z_dsp_free(&x->ob);
  host_free_slots(x);
  scratch_release(x->scratchStore);
  free_buffers(x->bufferA, x->chainCount);
  free_buffers(x->bufferB, x->chainCount);
  host_aligned_free(x->bufferA);
  host_aligned_free(x->bufferB);
  host_aligned_free(x->stageInputs);
  host_free_ports(x);
}

// ---- processing ---------------------------------------------------------------------------

void clear_vectors(t_sample **vectors, long count, long v) {
  for (long k = 0; k < count; ++k) std::memset(vectors[k], 0, sizeof(t_sample) * v);
}

// Runs one vector through the chain. The result is w + 2 because the routine occupies one word and
// its single argument, the host, another.
t_int *patchchain_perform(t_int *w) {
  auto *x = reinterpret_cast<ChainHost *>(w[1]);
  long v = word_get(x->vectorSize);
  cycle_begin(x->cycleCount);
  // Clearing ahead of the z_disabled test makes a disabled host silent.
  clear_vectors(x->sigOuts, x->sigOutCount, v);
  if (!x->ob.z_disabled) {
    ScratchStore &store = x->scratchStore;
    // The block and its size are read only after the swap, so both describe the memory that this
    // cycle's slots will use.
    scratch_swap(store);
    void *scratch = store.currentBlock;
    t_int32 scratchSize = store.currentSize;

    for (long k = 0; k < x->chainCount; ++k) {
      if (k < x->sigInCount)
        std::memcpy(x->bufferA[k], x->sigIns[k], sizeof(t_sample) * v);
      else
        std::memset(x->bufferA[k], 0, sizeof(t_sample) * v);
    }
    // If no slot runs, this still points at bufferA at the end, so the host passes its inputs
    // through to its outputs.
    t_sample **current = x->bufferA;
    bool toggle = false;
    long count = word_get(x->slotCount);
    for (long i = 0; i < count; ++i) {
      ChainSlot *slot = x->slots[i];
      // A skipped slot leaves current and toggle alone, so the chain closes over it: if slot 1 of
      // 0, 1, 2 is off, slot 2 reads what slot 0 wrote.
      if (!flag_get(slot->ready) || !flag_get(slot->on) || !slot->chain ||
          word_get(slot->scratchNeeded) > scratchSize)
        continue;
      // Copies pointers, not samples. The array keeps its address, which "get_sigins" has handed
      // out, while its entries move between the two buffer sets. This has to precede the next
      // line, which turns current from the slot's inputs into its outputs.
      std::memcpy(x->stageInputs, current, sizeof(t_sample *) * x->chainCount);
      // The first slot to run reads A and writes B, the second reads B and writes A, the third
      // writes B again.
      current = toggle ? x->bufferA : x->bufferB;
      // Needed because pool.out~ objects add to these vectors, which still hold samples from an
      // earlier stage or cycle.
      clear_vectors(current, x->chainCount, v);
      slot->outputs = current;
      slot->scratch = scratch;
      dspchain_tick(slot->chain);
      toggle = !toggle;
    }
    for (long k = 0; k < x->sigOutCount; ++k) std::memcpy(x->sigOuts[k], current[k], sizeof(t_sample) * v);
  }
  cycle_end(x->cycleCount);
  return w + 2;
}

// Added in place of the chain when its buffers could not be allocated, so the outputs are
// silent rather than left with whatever their vectors held.
t_int *patchchain_perform_silent(t_int *w) {
  auto *x = reinterpret_cast<ChainHost *>(w[1]);
  clear_vectors(x->sigOuts, x->sigOutCount, word_get(x->vectorSize));
  return w + 2;
}

// Recompiles the slots for the new format, then replaces every chain vector, even when the size is
// unchanged.
void patchchain_dsp(ChainHost *x, t_signal **sp, short *) {
  long n, sr;
  host_dsp_format(x, sp, &n, &sr);
  host_recompile_slots(x, n, sr);
  bool failed = false;
  for (long k = 0; k < x->chainCount; ++k) {
    for (t_sample **buffers : {x->bufferA, x->bufferB}) {
      host_aligned_free(buffers[k]);
      buffers[k] = static_cast<t_sample *>(host_aligned_alloc(sizeof(t_sample) * n));
      // One missing vector is enough to select the silent routine for the whole host, since
      // patchchain_perform uses all of them without a null check.
      if (!buffers[k]) failed = true;
    }
  }
  // The perform routines receive only the host, so they take the vector length from this field.
  word_set(x->vectorSize, static_cast<t_int32>(n));
  word_set(x->sampleRate, static_cast<t_int32>(sr));
  dsp_add(failed ? patchchain_perform_silent : patchchain_perform, 1, x);
}

// ---- messages and queries -----------------------------------------------------------------

void patchchain_loadpatch(ChainHost *x, t_symbol *, long argc, t_atom *argv) {
  host_loadpatch(x, argc, argv, false);
}

// Every slot sees chainCount inputs and outputs: what the previous slot wrote.
t_int patchchain_get_declared(t_object *x) { return host_of<ChainHost>(x)->chainCount; }
// Returns the address of the pointer array as an integer. The array is allocated once, at
// creation, but its entries are rewritten before each slot runs, so they must be read during the
// slot's own tick.
t_int patchchain_get_sigins(t_object *x) {
  return reinterpret_cast<t_int>(host_of<ChainHost>(x)->stageInputs);
}
t_int patchchain_temp_mem_resize(t_object *x, t_int n, t_int bytes) {
  return host_temp_mem_resize(host_of<ChainHost>(x), n, bytes, 1);  // one thread, one region
}

}  // namespace

// Methods marked A_CANT are called from code and can't be sent as patch messages, while
// "loadpatch" takes its whole argument list through A_GIMME. The class pointer is kept because
// patchchain_new allocates each host from it.
LOOM_MODULE_MAIN {
  t_class *c = class_new("patchchain~", LOOM_METHOD(patchchain_new), LOOM_METHOD(patchchain_free),
                         sizeof(ChainHost), nullptr, A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(patchchain_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchchain_loadpatch), "loadpatch", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(host_assist<ChainHost>), "assist", A_CANT, 0);
  host_add_common_methods<ChainHost>(c);
  class_addmethod(c, LOOM_METHOD(patchchain_get_declared), "get_declared_sigins", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchchain_get_declared), "get_declared_sigouts", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchchain_get_sigins), "get_sigins", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(patchchain_temp_mem_resize), "temp_mem_resize", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  host_symbols();
  patchchain_class = c;
  return 0;
}
