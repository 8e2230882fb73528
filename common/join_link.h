// The item table that stashjoin~ and stashjoinplay~ share: a stashjoin_link~ object registered
// under a buffer's name. Three modules read this record in each other's memory, so its field
// order and offsets are an interface, pinned by the static_asserts below.
//
// Items are written on Max's threads while perform routines read them on the audio thread:
// an item's times are stored before the count that makes them visible is raised (release),
// and readers load the count first (acquire).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "loom/loom.h"

struct JoinLink {
  t_pxobject header;
  t_symbol *name;       // the buffer name it is registered under
  double *itemStarts;   // kJoinItems starts in ms, item k+1 at index k
  double *itemEnds;     // kJoinItems ends in ms, directly after itemStarts in one allocation
  int32_t appendFrame;  // buffer frame where the next appended item starts
  int32_t itemCount;    // 0 to kJoinItems
  int32_t refCount;     // objects holding the link
};

constexpr int32_t kJoinItems = 8192;
constexpr const char *kJoinLinkClass = "stashjoin_link~";
constexpr const char *kJoinLinkNamespace = "stashjoin_link_namespace";

static_assert(offsetof(JoinLink, name) == sizeof(t_pxobject));
static_assert(offsetof(JoinLink, itemStarts) == offsetof(JoinLink, name) + sizeof(void *));
static_assert(offsetof(JoinLink, itemEnds) == offsetof(JoinLink, itemStarts) + sizeof(void *));
static_assert(offsetof(JoinLink, appendFrame) == offsetof(JoinLink, itemEnds) + sizeof(void *));
static_assert(offsetof(JoinLink, itemCount) == offsetof(JoinLink, appendFrame) + 4);
static_assert(offsetof(JoinLink, refCount) == offsetof(JoinLink, itemCount) + 4);
static_assert(sizeof(double) == 8 && 2 * kJoinItems * sizeof(double) == 131072);
#if defined(__x86_64__)
static_assert(sizeof(t_pxobject) == 56 && offsetof(JoinLink, appendFrame) == 80 && sizeof(JoinLink) == 96);
#endif

// The registered link for `name`, made (and its class loaded) when there is none yet, with one
// more holder; null when no link can be had.
JoinLink *link_acquire(t_symbol *name);
// link_acquire for an object of class `cls` being made; the log says why when there is none.
JoinLink *link_acquire_new(const char *cls, t_symbol *name);
// One holder fewer; the last one frees the link.
void link_release(JoinLink *link);

// Item n (from 1) of the table into start and end; false, leaving both alone, when there is no
// such item. Safe on the audio thread.
inline bool join_item(JoinLink *link, int32_t n, double *start, double *end) {
  const int32_t count = std::atomic_ref<int32_t>(link->itemCount).load(std::memory_order_acquire);
  if (n < 1 || n > count) return false;
  *start = std::atomic_ref<double>(link->itemStarts[n - 1]).load(std::memory_order_relaxed);
  *end = std::atomic_ref<double>(link->itemEnds[n - 1]).load(std::memory_order_relaxed);
  return true;
}

// Adds an item after the last (Max's threads only); false when the table is full.
bool join_add_item(JoinLink *link, double start, double end);
// Empties the table and moves the append position back to frame 0.
void join_clear(JoinLink *link);

// An object's hold on its link. "set" switches links on Max's threads while the object's
// perform routine reads the link on the audio thread; the routine marks each vector it is
// inside, so the old link is let go only once no vector can still be reading it.
struct LinkHold {
  JoinLink *link;
  uint32_t vectors;  // odd while a perform routine is inside a vector
};

// Perform routines: the link to use for this vector (may be null), and the end of the vector.
inline JoinLink *link_hold_enter(LinkHold *hold) {
  std::atomic_ref<uint32_t>(hold->vectors).fetch_add(1);
  return std::atomic_ref<JoinLink *>(hold->link).load();
}
inline void link_hold_leave(LinkHold *hold) { std::atomic_ref<uint32_t>(hold->vectors).fetch_add(1); }

// Max's threads: the link held now.
inline JoinLink *link_held(LinkHold *hold) { return std::atomic_ref<JoinLink *>(hold->link).load(); }
// Takes `name`'s link, then lets go of the old one after the vector that may be reading it.
// When the new link cannot be had the old one stays, `owner` says so and the result is false.
bool link_hold_switch(LinkHold *hold, t_object *owner, t_symbol *name);
// Lets go of the link (free functions, after the object has left the chain).
void link_hold_drop(LinkHold *hold);
