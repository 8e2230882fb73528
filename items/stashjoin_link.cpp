// stashjoin_link~: the item table of one buffer name, registered so that every stashjoin~ and
// stashjoinplay~ naming that buffer shares it (a "nobox" class, never typed into a patcher).
#include <cstdlib>

#include "join_link.h"

namespace {

t_class *stashjoin_link_class = nullptr;

void *stashjoin_link_new(t_symbol *name) {
  if (!name || !*name->s_name) return nullptr;
  auto *x = static_cast<JoinLink *>(object_alloc(stashjoin_link_class));
  if (!x) return nullptr;
  x->name = name;
  x->itemStarts = static_cast<double *>(std::calloc(2 * kJoinItems, sizeof(double)));
  x->itemEnds = x->itemStarts ? x->itemStarts + kJoinItems : nullptr;
  x->appendFrame = x->itemCount = x->refCount = 0;
  if (!x->itemStarts) {
    error("stashjoin_link~: no memory for the item table of %s", name->s_name);
    object_free(x);
    return nullptr;
  }
  // A stray object registered under the name in the table space is left alone; this link
  // then stays private to whoever made it.
  object_register(gensym(kJoinLinkNamespace), name, x);
  return x;
}

void stashjoin_link_free(JoinLink *x) {
  object_unregister(x);
  std::free(x->itemStarts);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kJoinLinkClass, LOOM_METHOD(stashjoin_link_new), LOOM_METHOD(stashjoin_link_free),
                         sizeof(JoinLink), nullptr, A_SYM, 0);
  class_register(CLASS_NOBOX, c);
  stashjoin_link_class = c;
  return 0;
}
