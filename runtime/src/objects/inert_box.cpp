// Boxes that do nothing: the inert box left where a class is unknown (it keeps the inlets and
// outlets the patch file gave it, so its cords still connect) and comments.
#include "objects/builtins.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

struct t_inert {
  t_object i_ob;
  long i_inlet;
};

t_class *inertClass = nullptr;
t_class *commentClass = nullptr;

void *inert_create(t_symbol *, long, t_atom *) { return object_alloc(inertClass); }
void *comment_create(t_symbol *, long, t_atom *) { return object_alloc(commentClass); }
void inert_anything(t_inert *, t_symbol *, long, t_atom *) {}

}  // namespace

t_object *inert_box_new(const InertShape &shape) {
  auto *x = static_cast<t_inert *>(inert_create(nullptr, 0, nullptr));
  if (!x) return nullptr;
  for (long i = shape.inlets - 1; i >= 1; --i) proxy_new(x, i, &x->i_inlet);
  for (long i = 0; i < shape.outlets; ++i) outlet_new(x, nullptr);
  return &x->i_ob;
}

t_object *comment_new() { return static_cast<t_object *>(comment_create(nullptr, 0, nullptr)); }

// The inert class is "newobj", the name Max gives an object box whose object is missing.
void register_inert_classes() {
  inertClass = class_new("newobj", LOOM_METHOD(inert_create), nullptr, sizeof(t_inert), nullptr, A_GIMME, 0);
  // Every message, numbers and lists included, reaches "anything" and is quietly dropped.
  class_addmethod(inertClass, LOOM_METHOD(inert_anything), "anything", A_GIMME, 0);
  class_register(CLASS_NOBOX, inertClass);

  commentClass =
      class_new("comment", LOOM_METHOD(comment_create), nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
  class_register(CLASS_NOBOX, commentClass);
}

}  // namespace loom::rt
