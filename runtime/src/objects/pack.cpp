// `pack` and `pak`: one inlet per element (two ints without arguments); a message stores its
// element, and a list at an inlet fills the elements from there on. `pack` sends the list when
// its left inlet receives something (or a bang), `pak` whenever any inlet does. A message of
// the wrong kind for an element (a symbol for a number) is refused with a message.
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostElements = 256;

struct t_pack {
  t_object p_ob;
  long p_everyInletHot;  // pak
  std::vector<TypedSlot> *p_slots;
  std::vector<void *> *p_proxies;
  long p_inlet;
  void *p_outlet;
};

void *pack_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_pack *>(control_alloc(classname));
  if (!x) return nullptr;
  x->p_everyInletHot = std::strcmp(classname->s_name, "pak") == 0;
  x->p_slots = new std::vector<TypedSlot>(typed_slots(std::min(argc, kMostElements), argv));
  x->p_proxies = new std::vector<void *>;
  for (long i = static_cast<long>(x->p_slots->size()) - 1; i >= 1; --i)
    x->p_proxies->push_back(proxy_new(x, i, &x->p_inlet));
  x->p_outlet = outlet_new(x, nullptr);
  return x;
}

void pack_free(t_pack *x) {
  for (void *p : *x->p_proxies) object_free(p);
  delete x->p_proxies;
  delete x->p_slots;
}

void pack_output(t_pack *x) {
  std::vector<t_atom> atoms;
  for (const TypedSlot &s : *x->p_slots) atoms.push_back(s.value);
  outlet_atoms(x->p_outlet, atoms);
}

void pack_store(t_pack *x, long from, const std::vector<t_atom> &atoms) {
  std::vector<TypedSlot> &slots = *x->p_slots;
  for (size_t i = 0; i < atoms.size() && from + i < slots.size(); ++i)
    if (!typed_slot_store(slots[from + i], atoms[i]))
      object_error(&x->p_ob, "element %ld: wrong type of value (%s)", static_cast<long>(from + i + 1),
                   atoms_text(1, &atoms[i]).c_str());
}

void pack_anything(t_pack *x, t_symbol *s, long argc, t_atom *argv) {
  long inlet = proxy_getinlet(&x->p_ob);
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  pack_store(x, inlet, atoms);
  if (inlet == 0 || x->p_everyInletHot) pack_output(x);
}

void pack_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(pack_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_pack_classes() {
  register_control_class({"pack", "pak"}, LOOM_METHOD(pack_create), LOOM_METHOD(pack_free), sizeof(t_pack),
                         pack_setup, {{"(anything) Element {n}"}, {"(list) Packed Elements"}});
}

}  // namespace loom::rt
