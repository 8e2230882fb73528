// `switch [inlets] [open]` and `gswitch`, one frame: the left inlet chooses which of the data
// inlets (2 by default; `gswitch` has two) passes its messages to the one outlet. `switch`
// counts them from 1, 0 closing it; `gswitch` chooses 0 for the left data inlet and any other
// number for the right one, and a bang flips it. Both start closed or as the argument says
// (`gswitch` on its left data inlet).
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostInlets = 256;

struct t_switch {
  t_object s_ob;
  long s_graphic;  // gswitch
  long s_count, s_open;
  std::vector<void *> *s_proxies;
  long s_inlet;
  void *s_out;
};

void *switch_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_switch *>(control_alloc(classname));
  if (!x) return nullptr;
  x->s_graphic = std::strcmp(classname->s_name, "gswitch") == 0;
  x->s_count = x->s_graphic ? 2
                            : std::clamp(argc > 0 && is_number(argv[0]) ? long(atom_getlong(argv)) : 2L, 1L,
                                         kMostInlets);
  x->s_open = x->s_graphic ? 1
                           : std::clamp(argc > 1 && is_number(argv[1]) ? long(atom_getlong(argv + 1)) : 0L,
                                        0L, x->s_count);
  x->s_proxies = new std::vector<void *>;
  for (long i = x->s_count; i >= 1; --i) x->s_proxies->push_back(proxy_new(x, i, &x->s_inlet));
  x->s_out = outlet_new(x, nullptr);
  return x;
}

void switch_free(t_switch *x) {
  for (void *p : *x->s_proxies) object_free(p);
  delete x->s_proxies;
}

void switch_choose(t_switch *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->s_graphic && s == gensym("bang")) {
    x->s_open = x->s_open == 1 ? 2 : 1;
    return;
  }
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  if (atoms.empty() || !is_number(atoms[0])) {
    object_error(&x->s_ob, "the left inlet takes a number");
    return;
  }
  t_atom_long n = atom_getlong(&atoms[0]);
  x->s_open = x->s_graphic ? (n == 0 ? 1 : 2) : std::clamp<long>(n, 0, x->s_count);
}

void switch_anything(t_switch *x, t_symbol *s, long argc, t_atom *argv) {
  long inlet = proxy_getinlet(&x->s_ob);
  if (inlet == 0)
    switch_choose(x, s, argc, argv);
  else if (inlet == x->s_open)
    outlet_message(x->s_out, s, argc, argv);
}

void switch_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(switch_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_switch_classes() {
  register_control_class(
      {"switch", "gswitch"}, LOOM_METHOD(switch_create), LOOM_METHOD(switch_free), sizeof(t_switch),
      switch_setup,
      {{"(int) Choose the Inlet (0 Closes)", "(anything) Data Inlet {n}"}, {"(anything) Output"}});
}

}  // namespace loom::rt
