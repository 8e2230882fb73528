// The records of patchpool~: the host, its slots and its per-thread worker records.
#pragma once

#include <cstddef>
#include <type_traits>

#include "common.h"
#include "scratch_store.h"

struct PoolHost;

struct PatchSlot {
  t_object *patcher;          // the loaded patcher, or null (the slot is empty)
  t_dspchain *chain;          // the patcher's own signal chain, or null
  t_symbol *nameSymbol;       // the patch name passed to the load
  char fileName[kFileNameChars];
  short path;
  short argCount;
  t_atom args[kMaxPatchArgs];
  t_sample **outputs;         // where the slot's pool.out~ objects add during this tick
  uint8_t ready;              // holds a patcher, with its chain once the host has had "dsp"
  uint8_t on;                 // processing switch
  uint8_t busy;               // passed over by "targetfree"
  t_int32 claimed;            // taken by a thread in this load-balanced cycle
  t_int32 threadNow;          // thread assignment in force
  t_int32 threadWanted;       // copied to threadNow at the start of the next cycle
  t_int32 scratchNeeded;      // scratch bytes per thread the slot's objects asked for
  void *scratch;              // scratch region of the thread about to run the slot
  t_int32 serial;             // advanced whenever the slot is emptied
};

// One per processing thread; record 0 is the audio thread's. Each record has a cache line of
// its own, so the state words the threads spin on and change never share one.
struct alignas(kVectorAlign) WorkerRecord {
  loom_thread *thread;        // none for record 0
  loom_semaphore *wake;       // the host's wake semaphore (records 1 and up)
  t_int32 quit;               // 1 when the worker must end
  t_int32 state;              // 0 waiting to be taken, 2 being done, 1 done
  t_sample **outputs;         // this record's output buffers, vectorSize samples each
  t_int32 scratchSize;        // bytes of this record's scratch region
  void *scratch;              // this record's region of the current scratch block
  WorkerRecord *records;      // the start of the array
  PoolHost *host;
  t_int32 index;
  t_int32 vectorSize;
};

enum WorkState : t_int32 { kWorkWaiting = 0, kWorkDone = 1, kWorkRunning = 2 };

struct PoolHost {
  t_pxobject ob;
  t_object *parentPatcher;
  PatchSlot *slots[kMaxSlots];
  t_int32 slotCount;          // only grows
  t_int32 loadingCount;       // loads (and removals) in progress, changed by atomic add
  t_int32 target;             // 0 all slots, n slot n, -1 nowhere
  t_int32 vectorSize;
  t_int32 sampleRate;
  t_int32 sigInCount;
  t_int32 sigOutCount;
  t_int32 msgInCount;
  t_int32 msgOutCount;
  t_sample **sigIns;          // fixed for the host's lifetime; entries rewritten by "dsp"
  t_sample **sigOuts;
  void **msgInOutlets;
  void **msgOutlets;
  t_int32 inletCount;
  t_int32 multithread;
  t_int32 activeThreads;
  t_int32 cycleThreads;
  t_int32 staticMapWanted;
  t_int32 staticMapNow;
  t_int32 mapChanged;
  t_int32 threadCount;
  loom_semaphore *wakeSemaphore;
  t_int32 awake;              // workers awake, or released and not yet running (see workers.cpp)
  WorkerRecord *workers;
  t_int32 workerBufferBytes;
  ScratchStore scratchStore;
  t_int32 cycleCount;         // odd while a cycle runs (see cycle_wait)
  t_int32 dspSeen;            // 1 once the host has had "dsp": from then on a load compiles its slot
  t_int32 memoryFailed;       // the last "dsp" could not allocate and set the disabled flag
  t_int32 cycleCsr;           // the driving thread's SSE control register for this cycle
};

static_assert(std::is_standard_layout_v<PoolHost> && offsetof(PoolHost, ob) == 0,
              "a patchpool~ is a signal object: its record starts with the signal header");
static_assert(std::is_standard_layout_v<PatchSlot> && std::is_standard_layout_v<WorkerRecord>);

t_symbol *host_class(const PoolHost *);

// Worker threads (workers.cpp).
bool patchpool_workers_start(PoolHost *x, long threadCount);  // false when records cannot be made
void patchpool_workers_stop(PoolHost *x);
void patchpool_dispatch(PoolHost *x, long threads, long vectorSize);

// Runs the eligible slots that fall to thread b of n, into `outputs` (patchpool.cpp).
void patchpool_run_slots(PoolHost *x, t_sample **outputs, void *scratch, t_int32 scratchSize, long b, long n,
                         long vectorSize);
