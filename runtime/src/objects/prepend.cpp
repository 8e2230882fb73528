// `prepend args` and `append args`: each message leaves with the arguments put before it
// (prepend) or after it (append); "set args" replaces them. A result headed by a symbol
// leaves as that message ("prepend set" makes "set 5" of 5), otherwise as a list.
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_prepend {
  t_object p_ob;
  long p_append;
  std::vector<t_atom> *p_args;
  void *p_outlet;
};

void *prepend_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_prepend *>(control_alloc(classname));
  if (!x) return nullptr;
  x->p_append = std::strcmp(classname->s_name, "append") == 0;
  x->p_args = new std::vector<t_atom>(argv, argv + argc);
  x->p_outlet = outlet_new(x, nullptr);
  return x;
}

void prepend_free(t_prepend *x) { delete x->p_args; }

void prepend_set(t_prepend *x, t_symbol *, long argc, t_atom *argv) { x->p_args->assign(argv, argv + argc); }

void prepend_anything(t_prepend *x, t_symbol *s, long argc, t_atom *argv) {
  std::vector<t_atom> message = message_atoms(s, argc, argv);
  std::vector<t_atom> out = *x->p_args;
  out.insert(x->p_append ? out.begin() : out.end(), message.begin(), message.end());
  outlet_atoms(x->p_outlet, out);
}

void prepend_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(prepend_set), "set", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(prepend_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_prepend_classes() {
  register_control_class(
      {"prepend", "append"}, LOOM_METHOD(prepend_create), LOOM_METHOD(prepend_free), sizeof(t_prepend),
      prepend_setup,
      {{"(anything) Input, (set) Replace the Arguments"}, {"(anything) Input With the Arguments Added"}});
}

}  // namespace loom::rt
