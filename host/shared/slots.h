// Slot lifecycle shared by patchpool~ and patchchain~: loading a patch into a slot, emptying,
// deferred deletion, "clear", "pupdate", the two questions Max asks about hosted patchers,
// and freeing every slot. Written once for both hosts as templates over the host record
// (record.h states what they need of it).
#pragma once

#include <cstdio>
#include <cstring>

#include "common.h"
#include "record.h"
#include "walk.h"

template <HostRecord Host>
t_object *host_self(Host *x) {
  return &x->ob.z_ob;
}

template <HostRecord Host>
MessagePorts host_ports(Host *x) {
  return {x->msgInCount, x->msgInOutlets, x->msgOutCount, x->msgOutlets};
}

// The slot with 1-based number n, or null outside 1 ... slotCount.
template <HostRecord Host>
SlotOf<Host> *host_slot(Host *x, t_int n) {
  return n >= 1 && n <= word_get(x->slotCount) ? x->slots[n - 1] : nullptr;
}

template <SlotRecord Slot>
void slot_clear(Slot &s) {
  s.patcher = nullptr;
  s.chain = nullptr;
  s.nameSymbol = nullptr;
  s.outputs = nullptr;
  flag_set(s.ready, 0);
  flag_set(s.on, 0);
  flag_set(s.busy, 0);
  s.path = 0;
  s.argCount = 0;
  word_set(s.scratchNeeded, 0);
  if constexpr (ThreadedSlot<Slot>) word_set(s.claimed, 0);
}

// Creates cleared slot records up to `count`. A new slot is assigned to the thread of its own
// index until a thread request says otherwise, so slots are dealt to the threads in turn.
template <HostRecord Host>
bool host_grow(Host *x, long count) {
  for (long i = word_get(x->slotCount); i < count; ++i) {
    auto *slot = static_cast<SlotOf<Host> *>(sysmem_newptrclear(sizeof(SlotOf<Host>)));
    if (!slot) return false;
    slot_clear(*slot);
    if constexpr (ThreadedSlot<SlotOf<Host>>) slot->threadWanted = slot->threadNow = static_cast<t_int32>(i);
    x->slots[i] = slot;
    word_set(x->slotCount, static_cast<t_int32>(i + 1));  // published after the record exists
  }
  return true;
}

// Hides the slot from processing and routing, waits out a cycle that may still be running it,
// then frees its chain and patcher and clears it. Every emptying advances the slot's serial,
// which is how a deferred deletion recognises that its slot has been reloaded since.
template <HostRecord Host>
void host_empty_slot(Host *x, SlotOf<Host> *slot) {
  flag_set(slot->ready, 0);
  cycle_wait(x->cycleCount);
  if (slot->chain) object_free(slot->chain);
  if (slot->patcher) {
    patch_disconnect_io(host_self(x), slot->patcher, host_ports(x));
    freeobject(slot->patcher);
  }
  slot_clear(*slot);
  ++slot->serial;
}

// A load's turn, held for the whole of host_load (and of a deferred removal): it takes the
// host's loading count, which refuses a second load while one runs, and, once the patch is
// about to be read, binds ___PatchPool~___ and ___PoolSlotIndex___ to the host and the slot
// so that the hosted objects' new functions find them. Both are given back when it goes,
// whichever way the load ends.
class LoadTurn {
 public:
  explicit LoadTurn(t_int32 &loadingCount)
      : count_(loadingCount), taken_(loom_atomic_add32(&loadingCount, 1) == 1) {}
  ~LoadTurn() {
    if (bound_) {
      const HostSymbols &sy = host_symbols();
      sy.patchPool->s_thing = outerHost_;
      sy.poolSlotIndex->s_thing = outerIndex_;
    }
    loom_atomic_add32(&count_, -1);
  }
  LoadTurn(const LoadTurn &) = delete;
  LoadTurn &operator=(const LoadTurn &) = delete;

  bool taken() const { return taken_; }  // false: another load or removal is running

  void bind(t_object *host, long slotNumber) {
    const HostSymbols &sy = host_symbols();
    outerHost_ = sy.patchPool->s_thing;
    outerIndex_ = sy.poolSlotIndex->s_thing;
    sy.patchPool->s_thing = host;
    sy.poolSlotIndex->s_thing = reinterpret_cast<t_object *>(static_cast<t_int>(slotNumber));
    bound_ = true;
  }

 private:
  t_int32 &count_;
  bool taken_;
  bool bound_ = false;
  t_object *outerHost_ = nullptr, *outerIndex_ = nullptr;
};

// What a slot is loaded from: the name asked for, the file found for it, and the arguments.
struct PatchSource {
  t_symbol *name;
  char file[MAX_FILENAME_CHARS];
  short path = 0;
  short argCount;
  t_atom args[kMaxPatchArgs];
};

// Finds the patch file for source.name; false (reported) when there is none, or when the name
// the lookup found does not fit a slot's file-name buffer.
inline bool host_locate(t_object *self, PatchSource &source) {
  std::snprintf(source.file, sizeof source.file, "%s", source.name->s_name);
  static const t_fourcc types[] = {FOUR_CHAR_CODE("maxb"), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("JSON")};
  t_fourcc type = 0;
  if (locatefile_extended(source.file, &source.path, &type, types, 3) != 0) {
    host_report(self, "no patcher %s", source.name->s_name);
    return false;
  }
  if (std::strlen(source.file) >= static_cast<size_t>(kFileNameChars)) {  // the lookup added an extension
    host_report(self, "patch name too long: %s", source.file);
    return false;
  }
  return true;
}

// Reads the patcher file with its arguments, without restarting processing; null (reported)
// when it does not load or is not a patcher.
inline t_object *host_read_patch(t_object *self, PatchSource &source) {
  short loadUpdate = z_dsp_setloadupdate(0);
  auto *loaded =
      static_cast<t_object *>(intload(source.file, source.path, nullptr, source.argCount, source.args, 0));
  z_dsp_setloadupdate(loadUpdate);
  if (!loaded) {
    host_report(self, "error loading %s", source.file);
    return nullptr;
  }
  if (!ispatcher(loaded)) {
    host_report(self, "%s is not a patcher", source.file);
    freeobject(loaded);
    return nullptr;
  }
  return loaded;
}

// Puts a loaded patcher into slot index s: its title, the claim on it and its message ports,
// the slot's record, the thread request t (see host_load) and its chain. The chain is compiled
// here only once the host has had "dsp", so that the slot sounds from the next cycle; before
// that, the host's first "dsp" compiles it, and compiling it here as well would do it twice (and
// tell every hosted object "dsp" twice). The slot becomes ready last, once any chain exists,
// before any thread may see it.
template <HostRecord Host>
void host_install(Host *x, long s, long t, t_object *loaded, const PatchSource &source) {
  t_object *self = host_self(x);
  SlotOf<Host> *slot = x->slots[s];
  // host_locate made sure that the file name fits.
  std::snprintf(slot->fileName, sizeof slot->fileName, "%.*s", static_cast<int>(kFileNameChars - 1),
                source.file);
  char title[kFileNameChars + 32];
  std::snprintf(title, sizeof title, "%s %s%ld%s", slot->fileName, "(", s + 1, ")");
  title[kFileNameChars - 1] = '\0';  // cut to 255 characters
  jpatcher_set_title(loaded, gensym(title));
  patch_claim(self, loaded);
  patch_connect_io(self, loaded, host_ports(x));

  slot->patcher = loaded;
  slot->nameSymbol = source.name;
  slot->path = source.path;
  slot->argCount = source.argCount;
  std::memcpy(slot->args, source.args, sizeof(t_atom) * source.argCount);
  if constexpr (ThreadedSlot<SlotOf<Host>>) {
    if (t != 0) {
      word_set(slot->threadWanted, static_cast<t_int32>(t > 0 ? t - 1 : s));
      word_set(x->mapChanged, 1);
    }
  } else {
    (void)t;
  }
  if (word_get(x->dspSeen))
    slot->chain = dspchain_compile(loaded, word_get(x->vectorSize), word_get(x->sampleRate));
  flag_set(slot->ready, 1);
}

// Loads `name` into slot index s (-1: the first empty slot) with thread request t (patchpool~
// only: t > 0 assigns thread t - 1, t < 0 the slot's own index, 0 keeps the assignment).
template <HostRecord Host>
void host_load(Host *x, long s, long t, t_symbol *name, long argc, const t_atom *argv) {
  t_object *self = host_self(x);
  LoadTurn turn(x->loadingCount);
  if (!turn.taken()) {
    host_report(self, "patch is loading in another thread");
    return;
  }
  long count = word_get(x->slotCount);
  if (s < 0) {
    s = count;
    for (long i = 0; i < count; ++i)
      if (!x->slots[i]->patcher) {
        s = i;
        break;
      }
  }
  if (s >= kMaxSlots) {
    host_report(self, "slot out of range");
    return;
  }
  // A name that cannot fit the slot's file-name buffer is refused before anything changes.
  if (std::strlen(name->s_name) >= static_cast<size_t>(kFileNameChars)) {
    host_report(self, "patch name too long: %s", name->s_name);
    return;
  }
  // The arguments are copied first: "pupdate" passes the slot's own, which emptying clears.
  PatchSource source;
  source.name = name;
  source.argCount = static_cast<short>(argc < kMaxPatchArgs ? (argc > 0 ? argc : 0) : kMaxPatchArgs);
  std::memcpy(source.args, argv, sizeof(t_atom) * source.argCount);

  if (s >= count && !host_grow(x, s + 1)) {
    host_report(self, "not enough memory");
    return;
  }
  SlotOf<Host> *slot = x->slots[s];
  host_empty_slot(x, slot);
  flag_set(slot->on, 1);

  turn.bind(self, s + 1);
  if (!host_locate(self, source)) return;
  if (t_object *loaded = host_read_patch(self, source)) host_install(x, s, t, loaded, source);
}

// "loadpatch" [slot number] [thread] name [patch arguments...]; `threadArgument` is false for
// patchchain~, whose "loadpatch" has no thread.
template <HostRecord Host>
void host_loadpatch(Host *x, long argc, t_atom *argv, bool threadArgument) {
  t_object *self = host_self(x);
  if (argc <= 0) {
    host_report(self, "no patch specified");
    return;
  }
  long i = 0, slot = -1, thread = -1;
  if (argv[0].a_type == A_LONG) {
    long index = static_cast<long>(argv[i++].a_w.w_long) - 1;
    if (index >= kMaxSlots) {
      host_report(self, "patch index out of range");
      return;
    }
    if (index >= 0) slot = index;
  }
  if (threadArgument && i < argc && argv[i].a_type == A_LONG) thread = argv[i++].a_w.w_long;
  if (i >= argc || argv[i].a_type != A_SYM) {
    host_report(self, "no patch specified");
    return;
  }
  t_symbol *name = argv[i++].a_w.w_sym;
  host_load(x, slot, thread, name, argc - i, argv + i);
}

// The removal half of a deletion, on the main thread. argv: slot index, serial at deletion.
template <HostRecord Host>
void host_removal(Host *x, t_symbol *, short argc, t_atom *argv) {
  // The host may have been freed since the deletion was queued.
  if (!object_valid(x) || object_classname(x) != host_class(x) || argc < 2) return;
  // Removals take their turn with loads, so a slot is never emptied twice at once.
  LoadTurn turn(x->loadingCount);
  if (!turn.taken()) {
    defer_low(x, LOOM_METHOD(host_removal<Host>), nullptr, argc, argv);
    return;
  }
  long i = atom_getlong(&argv[0]);
  if (i >= 0 && i < word_get(x->slotCount)) {
    SlotOf<Host> *slot = x->slots[i];
    // A slot reloaded after the deletion holds a new patch, which stays.
    if (slot->serial == atom_getlong(&argv[1]) && slot->patcher) {
      object_method(slot->patcher, host_symbols().wclose, x);
      host_empty_slot(x, slot);
    }
  }
}

template <HostRecord Host>
void host_delete_index(Host *x, long i) {
  SlotOf<Host> *slot = x->slots[i];
  flag_set(slot->ready, 0);  // processing and routing leave it alone from now on
  t_atom a[2];
  atom_setlong(&a[0], static_cast<t_atom_long>(i));
  atom_setlong(&a[1], slot->serial);
  defer(x, LOOM_METHOD(host_removal<Host>), nullptr, 2, a);
}

// "deletepatch" n
template <HostRecord Host>
void host_deletepatch(Host *x, t_atom_long n) {
  if (n < 1 || n > word_get(x->slotCount)) {
    host_report(host_self(x), "patch index out of range");
    return;
  }
  host_delete_index(x, n - 1);
}

// "clear"
template <HostRecord Host>
void host_clear(Host *x) {
  long count = word_get(x->slotCount);
  for (long i = 0; i < count; ++i) host_delete_index(x, i);
}

// "pupdate": a patcher file changed; reload every slot holding that patcher, keeping threads.
template <HostRecord Host>
void host_pupdate(Host *x, t_object *patcher) {
  if (!patcher) return;
  long count = word_get(x->slotCount);
  for (long i = 0; i < count; ++i) {
    SlotOf<Host> *slot = x->slots[i];
    if (slot->patcher != patcher) continue;
    t_atom args[kMaxPatchArgs];
    long argc = slot->argCount;
    std::memcpy(args, slot->args, sizeof(t_atom) * argc);
    host_load(x, i, 0, slot->nameSymbol, argc, args);
  }
}

// "subpatcher": the patcher of slot `index` for anybody but the chain compiler, which must not
// descend into hosted patches (their objects run only in the slots' own chains).
template <HostRecord Host>
void *host_subpatcher(Host *x, long index, void *caller) {
  if (caller && caller != reinterpret_cast<void *>(1) && object_valid(caller) &&
      object_classname(caller) == host_symbols().dspchain)
    return nullptr;
  SlotOf<Host> *slot = host_slot(x, index + 1);
  return slot && flag_get(slot->ready) ? slot->patcher : nullptr;
}

template <HostRecord Host>
void host_parentpatcher(Host *x, t_object **result) {
  if (result) *result = x->parentPatcher;
}

// Host free: every slot's chain, patcher and record.
template <HostRecord Host>
void host_free_slots(Host *x) {
  long count = word_get(x->slotCount);
  for (long i = 0; i < count; ++i) {
    SlotOf<Host> *slot = x->slots[i];
    if (slot->chain) object_free(slot->chain);
    if (slot->patcher) {
      patch_disconnect_io(host_self(x), slot->patcher, host_ports(x));
      freeobject(slot->patcher);
    }
    sysmem_freeptr(slot);
    x->slots[i] = nullptr;
  }
  word_set(x->slotCount, 0);
}
