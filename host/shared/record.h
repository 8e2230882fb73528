// What the shared host templates need of a host record (patchpool~'s PoolHost, patchchain~'s
// ChainHost) and of its slot records. A record that lacks a field, or has one of another
// type, is refused where a template is first used, with the requirement that failed.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "common.h"
#include "scratch_store.h"

// A slot record: one hosted patch, where it came from, and the flags and pointers that the
// host and the hosted objects share about it.
template <class Slot>
concept SlotRecord = std::is_standard_layout_v<Slot> && requires(Slot s) {
  { s.patcher } -> std::same_as<t_object *&>;  // null while the slot is empty
  { s.chain } -> std::same_as<t_dspchain *&>;
  { s.nameSymbol } -> std::same_as<t_symbol *&>;
  requires std::same_as<decltype(s.fileName), char[kFileNameChars]>;
  { s.path } -> std::same_as<short &>;
  { s.argCount } -> std::same_as<short &>;
  requires std::same_as<decltype(s.args), t_atom[kMaxPatchArgs]>;
  { s.outputs } -> std::same_as<t_sample **&>;
  { s.ready } -> std::same_as<uint8_t &>;
  { s.on } -> std::same_as<uint8_t &>;
  { s.busy } -> std::same_as<uint8_t &>;
  { s.scratchNeeded } -> std::same_as<t_int32 &>;
  { s.scratch } -> std::same_as<void *&>;
  { s.serial } -> std::same_as<t_int32 &>;
};

// patchpool~'s slots also carry a thread assignment and a claim for load balancing.
template <class Slot>
concept ThreadedSlot = SlotRecord<Slot> && requires(Slot s) {
  { s.threadWanted } -> std::same_as<t_int32 &>;
  { s.threadNow } -> std::same_as<t_int32 &>;
  { s.claimed } -> std::same_as<t_int32 &>;
};

// The slot record type of a host record.
template <class Host>
using SlotOf = std::remove_pointer_t<std::remove_cvref_t<decltype(std::declval<Host &>().slots[0])>>;

// A host with threaded slots also has the flag that tells its next cycle to take up new
// thread assignments.
template <class Host>
concept ThreadMapped = requires(Host x) {
  { x.mapChanged } -> std::same_as<t_int32 &>;
};

// A host record: a signal object whose record starts with its signal header, its slots, its
// counts and port arrays, its scratch store and the counters that loads and processing
// cycles share; host_class(x) names its class.
template <class Host>
concept HostRecord = std::is_standard_layout_v<Host> && requires(Host x, const Host *cx) {
  { x.ob } -> std::same_as<t_pxobject &>;
  { x.parentPatcher } -> std::same_as<t_object *&>;
  requires std::same_as < decltype(x.slots), SlotOf<Host>
  *[kMaxSlots] > ;
  requires SlotRecord<SlotOf<Host>>;
  { x.slotCount } -> std::same_as<t_int32 &>;     // only grows
  { x.loadingCount } -> std::same_as<t_int32 &>;  // loads and removals in progress
  { x.target } -> std::same_as<t_int32 &>;
  { x.vectorSize } -> std::same_as<t_int32 &>;
  { x.sampleRate } -> std::same_as<t_int32 &>;
  { x.sigInCount } -> std::same_as<t_int32 &>;
  { x.sigOutCount } -> std::same_as<t_int32 &>;
  { x.msgInCount } -> std::same_as<t_int32 &>;
  { x.msgOutCount } -> std::same_as<t_int32 &>;
  { x.inletCount } -> std::same_as<t_int32 &>;
  { x.sigIns } -> std::same_as<t_sample **&>;
  { x.sigOuts } -> std::same_as<t_sample **&>;
  { x.msgInOutlets } -> std::same_as<void **&>;
  { x.msgOutlets } -> std::same_as<void **&>;
  { x.scratchStore } -> std::same_as<ScratchStore &>;
  { x.cycleCount } -> std::same_as<t_int32 &>;  // odd while a cycle runs (see cycle_wait)
  { x.dspSeen } -> std::same_as<t_int32 &>;     // the host has had "dsp"
  { host_class(cx) } -> std::same_as<t_symbol *>;
} &&(!ThreadedSlot<SlotOf<Host>> || ThreadMapped<Host>);
