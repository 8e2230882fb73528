// `iter`: a list leaves one element at a time, left to right; a message's selector counts as
// its first element.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_iter {
  t_object i_ob;
  void *i_out;
};

void *iter_create(t_symbol *classname, long, t_atom *) {
  auto *x = static_cast<t_iter *>(control_alloc(classname));
  if (x) x->i_out = outlet_new(x, nullptr);
  return x;
}

void iter_anything(t_iter *x, t_symbol *s, long argc, t_atom *argv) {
  for (const t_atom &a : message_atoms(s, argc, argv)) outlet_atom(x->i_out, a);
}

void iter_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(iter_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_iter_class() {
  register_control_class({"iter"}, LOOM_METHOD(iter_create), nullptr, sizeof(t_iter), iter_setup,
                         {{"(list/anything) List to Split Up"}, {"(anything) Elements One at a Time"}});
}

}  // namespace loom::rt
