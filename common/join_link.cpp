#include "join_link.h"

namespace {

t_symbol *link_class() { return gensym(kJoinLinkClass); }
t_symbol *link_namespace() { return gensym(kJoinLinkNamespace); }

// Only a stashjoin_link~ found under the name is a link; anything else registered there is not.
JoinLink *registered_link(t_symbol *name) {
  auto *x = static_cast<t_object *>(object_findregistered(link_namespace(), name));
  return x && object_classname(x) == link_class() ? reinterpret_cast<JoinLink *>(x) : nullptr;
}

const char *name_text(const t_symbol *name) { return name && *name->s_name ? name->s_name : "(no name)"; }

}  // namespace

JoinLink *link_acquire(t_symbol *name) {
  if (!name || !*name->s_name) return nullptr;
  if (!class_findbyname(CLASS_NOBOX, link_class())) {
    // Making and freeing one instance gets the class's module loaded.
    t_atom a;
    atom_setsym(&a, name);
    if (auto *probe = static_cast<t_object *>(newinstance(link_class(), 1, &a))) freeobject(probe);
  }
  JoinLink *link = registered_link(name);
  if (!link) {
    t_atom a;
    atom_setsym(&a, name);
    link = static_cast<JoinLink *>(object_new_typed(CLASS_NOBOX, link_class(), 1, &a));
    if (!link) return nullptr;
  }
  ++link->refCount;
  return link;
}

JoinLink *link_acquire_new(const char *cls, t_symbol *name) {
  JoinLink *link = link_acquire(name);
  if (!link) error("%s: no item table for %s", cls, name_text(name));
  return link;
}

void link_release(JoinLink *link) {
  if (link && --link->refCount <= 0) object_free(link);
}

bool join_add_item(JoinLink *link, double start, double end) {
  const int32_t count = link->itemCount;
  if (count >= kJoinItems) return false;
  std::atomic_ref<double>(link->itemStarts[count]).store(start, std::memory_order_relaxed);
  std::atomic_ref<double>(link->itemEnds[count]).store(end, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(link->itemCount).store(count + 1, std::memory_order_release);
  return true;
}

void join_clear(JoinLink *link) {
  std::atomic_ref<int32_t>(link->itemCount).store(0, std::memory_order_release);
  link->appendFrame = 0;
}

// Puts `next` in the hold and returns the link it held, once no vector can still be reading
// that one: a vector that started before the exchange may, so its end is waited for. The wait
// is never longer than one vector of the object's routine.
static JoinLink *link_hold_exchange(LinkHold *hold, JoinLink *next) {
  JoinLink *old = std::atomic_ref<JoinLink *>(hold->link).exchange(next);
  const uint32_t seen = std::atomic_ref<uint32_t>(hold->vectors).load();
  if (seen & 1u)
    while (std::atomic_ref<uint32_t>(hold->vectors).load() == seen) loom_cpu_pause();
  return old;
}

bool link_hold_switch(LinkHold *hold, t_object *owner, t_symbol *name) {
  JoinLink *next = link_acquire(name);
  if (!next) {
    JoinLink *kept = link_held(hold);
    object_error(owner, "no item table for %s; keeping %s", name_text(name),
                 name_text(kept ? kept->name : nullptr));
    return false;
  }
  link_release(link_hold_exchange(hold, next));
  return true;
}

void link_hold_drop(LinkHold *hold) { link_release(link_hold_exchange(hold, nullptr)); }
