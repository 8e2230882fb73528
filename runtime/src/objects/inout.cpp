// `in N` and `out N`, the message ports of hosted patches. A host connects its outlets to an
// `in` object's outlet and an `out` object's outlet to its own; on their own, `in` sends
// nothing and `out` passes what it receives to its outlet.
#include <cstddef>

#include "objects/builtins.h"
#include "patcher/patcher_internal.h"

// Patch hosts read these fields directly.
static_assert(offsetof(t_inout, io_number) == sizeof(t_object));
static_assert(offsetof(t_inout, io_outlet) == sizeof(t_object) + sizeof(long));

namespace loom::rt {
namespace {

t_class *inClass = nullptr;
t_class *outClass = nullptr;

// Without a number the port is number 1.
t_inout *inout_create(t_class *c, long argc, t_atom *argv) {
  auto *x = static_cast<t_inout *>(object_alloc(c));
  if (!x) return nullptr;
  x->io_number = argc > 0 && argv[0].a_type != A_SYM ? atom_getlong(argv) : 1;
  x->io_outlet = outlet_new(x, nullptr);
  return x;
}

void *in_create(t_symbol *, long argc, t_atom *argv) { return inout_create(inClass, argc, argv); }
void *out_create(t_symbol *, long argc, t_atom *argv) { return inout_create(outClass, argc, argv); }

void out_anything(t_inout *x, t_symbol *s, long argc, t_atom *argv) {
  outlet_message(x->io_outlet, s, argc, argv);
}

}  // namespace

void register_inout_classes() {
  inClass = class_new("in", LOOM_METHOD(in_create), nullptr, sizeof(t_inout), nullptr, A_GIMME, 0);
  class_register(CLASS_BOX, inClass);

  outClass = class_new("out", LOOM_METHOD(out_create), nullptr, sizeof(t_inout), nullptr, A_GIMME, 0);
  // "bang", "int", "float" and "list" reach "anything" unchanged and leave as they came.
  class_addmethod(outClass, LOOM_METHOD(out_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, outClass);
}

}  // namespace loom::rt
