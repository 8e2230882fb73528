// `gate N [open]`: the left inlet chooses which of N outlets (1 by default) the messages at
// the right inlet leave through; 0 closes the gate. A choice beyond N is taken as N, a
// negative one as 0.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostOutlets = 256;

struct t_gate {
  t_object g_ob;
  long g_count, g_open;
  std::vector<void *> *g_outlets;
  void *g_proxy;
  long g_inlet;
};

void *gate_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_gate *>(control_alloc(classname));
  if (!x) return nullptr;
  x->g_count =
      std::clamp(argc > 0 && is_number(argv[0]) ? long(atom_getlong(&argv[0])) : 1L, 1L, kMostOutlets);
  x->g_open = std::clamp(argc > 1 && is_number(argv[1]) ? long(atom_getlong(&argv[1])) : 0L, 0L, x->g_count);
  x->g_proxy = proxy_new(x, 1, &x->g_inlet);
  x->g_outlets = new std::vector<void *>(x->g_count);
  for (long i = x->g_count - 1; i >= 0; --i) (*x->g_outlets)[i] = outlet_new(x, nullptr);
  return x;
}

void gate_free(t_gate *x) {
  object_free(x->g_proxy);
  delete x->g_outlets;
}

void gate_anything(t_gate *x, t_symbol *s, long argc, t_atom *argv) {
  if (proxy_getinlet(&x->g_ob) == 1) {
    if (x->g_open > 0) outlet_message((*x->g_outlets)[x->g_open - 1], s, argc, argv);
    return;
  }
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  if (atoms.empty()) return;
  if (!is_number(atoms[0])) {
    object_error(&x->g_ob, "the left inlet takes a number");
    return;
  }
  x->g_open = std::clamp(long(atom_getlong(&atoms[0])), 0L, x->g_count);
}

void gate_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(gate_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_gate_class() {
  register_control_class({"gate"}, LOOM_METHOD(gate_create), LOOM_METHOD(gate_free), sizeof(t_gate),
                         gate_setup,
                         {{"(int) Open Outlet (0 Closes)", "(anything) Input"}, {"(anything) Output {n}"}});
}

}  // namespace loom::rt
