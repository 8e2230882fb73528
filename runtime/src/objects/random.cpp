// `random [range] [seed]`: a bang sends a random int from 0 to range-1 (range 1 by default,
// which always gives 0); the right inlet sets the range, "seed n" restarts the sequence.
// Without a seed argument the sequence starts from the system's random source.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_random {
  t_object r_ob;
  t_atom_long r_range;
  ControlRandom *r_gen;
  void *r_outlet;
};

void random_range(t_random *x, t_atom_long n) { x->r_range = std::max<t_atom_long>(n, 1); }

void *random_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_random *>(control_alloc(classname));
  if (!x) return nullptr;
  x->r_gen = new ControlRandom;
  random_range(x, argc > 0 && is_number(argv[0]) ? atom_getlong(argv) : 1);
  if (argc > 1 && is_number(argv[1]))
    x->r_gen->seed(atom_getlong(argv + 1));
  else
    x->r_gen->seed_from_system();
  intin(x, 1);
  x->r_outlet = intout(x);
  return x;
}

void random_free(t_random *x) { delete x->r_gen; }
void random_bang(t_random *x) { outlet_int(x->r_outlet, x->r_gen->below(x->r_range)); }
void random_in1(t_random *x, t_atom_long n) { random_range(x, n); }
void random_seed(t_random *x, t_atom_long n) { x->r_gen->seed(n); }

void random_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(random_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(random_in1), "in1", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(random_seed), "seed", A_LONG, 0);
}

}  // namespace

void register_random_class() {
  register_control_class(
      {"random"}, LOOM_METHOD(random_create), LOOM_METHOD(random_free), sizeof(t_random), random_setup,
      {{"(bang) Output a Random Number, (seed) Restart", "(int) Range"}, {"(int) Random Number"}});
}

}  // namespace loom::rt
