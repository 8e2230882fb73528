// `unpack`: one outlet per element (two ints without arguments); a list is sent out element
// by element, right to left, each converted to its outlet's type. Elements beyond the outlets
// are dropped; one of the wrong kind (a symbol for a number) is refused with a message.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostElements = 256;

struct t_unpack {
  t_object u_ob;
  std::vector<TypedSlot> *u_slots;
  std::vector<void *> *u_outlets;  // left to right
};

void *unpack_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_unpack *>(control_alloc(classname));
  if (!x) return nullptr;
  x->u_slots = new std::vector<TypedSlot>(typed_slots(std::min(argc, kMostElements), argv));
  x->u_outlets = new std::vector<void *>(x->u_slots->size());
  for (long i = static_cast<long>(x->u_slots->size()) - 1; i >= 0; --i)
    (*x->u_outlets)[i] = outlet_new(x, nullptr);
  return x;
}

void unpack_free(t_unpack *x) {
  delete x->u_outlets;
  delete x->u_slots;
}

void unpack_anything(t_unpack *x, t_symbol *s, long argc, t_atom *argv) {
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  long n = std::min(static_cast<long>(atoms.size()), static_cast<long>(x->u_slots->size()));
  for (long i = n - 1; i >= 0; --i) {
    TypedSlot slot = (*x->u_slots)[i];
    if (!typed_slot_store(slot, atoms[i])) {
      object_error(&x->u_ob, "element %ld: wrong type of value (%s)", i + 1,
                   atoms_text(1, &atoms[i]).c_str());
      continue;
    }
    outlet_atom((*x->u_outlets)[i], slot.value);
  }
}

void unpack_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(unpack_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_unpack_class() {
  register_control_class({"unpack"}, LOOM_METHOD(unpack_create), LOOM_METHOD(unpack_free), sizeof(t_unpack),
                         unpack_setup, {{"(list) List to Unpack"}, {"(anything) Element {n}"}});
}

}  // namespace loom::rt
