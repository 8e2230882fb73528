// `drunk [range] [step] [seed]`: a bang moves the current number a random step of at most
// step-1 up or down (step 2 by default) and sends it, kept from 0 to range-1 (128 by default).
// A number sets the current one and sends it; the middle and right inlets set range and
// step; "seed n" restarts the sequence.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_drunk {
  t_object d_ob;
  t_atom_long d_range, d_step, d_now;
  ControlRandom *d_gen;
  void *d_out;
};

// The widest step: 2 * step - 1 possible moves must stay inside 32 bits.
constexpr t_atom_long kMostStep = (1 << 30) - 1;

t_atom_long drunk_clip(const t_drunk *x, int64_t n) {
  return static_cast<t_atom_long>(std::clamp<int64_t>(n, 0, x->d_range - 1));
}

void *drunk_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_drunk *>(control_alloc(classname));
  if (!x) return nullptr;
  x->d_range = std::max<t_atom_long>(1, argc > 0 && is_number(argv[0]) ? atom_getlong(argv) : 128);
  x->d_step =
      std::clamp<t_atom_long>(argc > 1 && is_number(argv[1]) ? atom_getlong(argv + 1) : 2, 1, kMostStep);
  x->d_gen = new ControlRandom;
  if (argc > 2 && is_number(argv[2]))
    x->d_gen->seed(atom_getlong(argv + 2));
  else
    x->d_gen->seed_from_system();
  x->d_now = x->d_range / 2;
  intin(x, 2);
  intin(x, 1);
  x->d_out = intout(x);
  return x;
}

void drunk_free(t_drunk *x) { delete x->d_gen; }

void drunk_bang(t_drunk *x) {
  int64_t move = int64_t(x->d_gen->below(2 * x->d_step - 1)) - (x->d_step - 1);
  x->d_now = drunk_clip(x, int64_t(x->d_now) + move);
  outlet_int(x->d_out, x->d_now);
}

void drunk_int(t_drunk *x, t_atom_long n) {
  x->d_now = drunk_clip(x, n);
  outlet_int(x->d_out, x->d_now);
}

void drunk_in1(t_drunk *x, t_atom_long n) {
  x->d_range = std::max<t_atom_long>(1, n);
  x->d_now = drunk_clip(x, x->d_now);
}

void drunk_in2(t_drunk *x, t_atom_long n) { x->d_step = std::clamp<t_atom_long>(n, 1, kMostStep); }
void drunk_seed(t_drunk *x, t_atom_long n) { x->d_gen->seed(n); }

void drunk_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(drunk_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(drunk_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(drunk_in1), "in1", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(drunk_in2), "in2", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(drunk_seed), "seed", A_LONG, 0);
}

}  // namespace

void register_drunk_class() {
  register_control_class({"drunk"}, LOOM_METHOD(drunk_create), LOOM_METHOD(drunk_free), sizeof(t_drunk),
                         drunk_setup,
                         {{"(bang) Take a Step, (int) Set and Output", "(int) Range", "(int) Step Size"},
                          {"(int) Random Walk"}});
}

}  // namespace loom::rt
