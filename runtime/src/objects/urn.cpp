// `urn [size] [seed]`: a bang sends a random number from 0 to size-1 (1 by default) that it
// has not sent since the last "clear"; when all have been sent it sends a bang from the right
// outlet instead. The right inlet sets the size (and clears); "seed n" restarts the sequence.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr t_atom_long kLargestUrn = 1 << 20;

struct t_urn {
  t_object u_ob;
  std::vector<t_atom_long> *u_left;  // numbers not yet sent
  t_atom_long u_size;
  ControlRandom *u_gen;
  void *u_out, *u_empty;
};

void urn_clear(t_urn *x) {
  x->u_left->clear();
  for (t_atom_long i = 0; i < x->u_size; ++i) x->u_left->push_back(i);
}

void urn_size(t_urn *x, t_atom_long n) {
  x->u_size = std::clamp<t_atom_long>(n, 1, kLargestUrn);
  urn_clear(x);
}

void *urn_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_urn *>(control_alloc(classname));
  if (!x) return nullptr;
  x->u_left = new std::vector<t_atom_long>;
  x->u_gen = new ControlRandom;
  urn_size(x, argc > 0 && is_number(argv[0]) ? atom_getlong(argv) : 1);
  if (argc > 1 && is_number(argv[1]))
    x->u_gen->seed(atom_getlong(argv + 1));
  else
    x->u_gen->seed_from_system();
  intin(x, 1);
  x->u_empty = bangout(x);
  x->u_out = intout(x);
  return x;
}

void urn_free(t_urn *x) {
  delete x->u_left;
  delete x->u_gen;
}

void urn_bang(t_urn *x) {
  std::vector<t_atom_long> &left = *x->u_left;
  if (left.empty()) {
    outlet_bang(x->u_empty);
    return;
  }
  size_t i = static_cast<size_t>(x->u_gen->below(static_cast<t_atom_long>(left.size())));
  t_atom_long n = left[i];
  left[i] = left.back();
  left.pop_back();
  outlet_int(x->u_out, n);
}

void urn_seed(t_urn *x, t_atom_long n) { x->u_gen->seed(n); }

void urn_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(urn_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(urn_size), "in1", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(urn_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(urn_seed), "seed", A_LONG, 0);
}

}  // namespace

void register_urn_class() {
  register_control_class({"urn"}, LOOM_METHOD(urn_create), LOOM_METHOD(urn_free), sizeof(t_urn), urn_setup,
                         {{"(bang) Output a New Random Number, (clear) Start Again", "(int) Size, Clears"},
                          {"(int) Random Number", "(bang) Every Number Sent"}});
}

}  // namespace loom::rt
