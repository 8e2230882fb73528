// `split [min] [max]`: a number from min to max (both included) leaves the left outlet, any
// other the right one, as it came. The middle and right inlets set min and max.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_split {
  t_object s_ob;
  double s_min, s_max;
  void *s_in, *s_out;
};

void *split_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_split *>(control_alloc(classname));
  if (!x) return nullptr;
  x->s_min = argc > 0 && is_number(argv[0]) ? atom_getfloat(argv) : 0;
  x->s_max = argc > 1 && is_number(argv[1]) ? atom_getfloat(argv + 1) : 0;
  floatin(x, 2);
  floatin(x, 1);
  x->s_out = outlet_new(x, nullptr);
  x->s_in = outlet_new(x, nullptr);
  return x;
}

void split_int(t_split *x, t_atom_long n) {
  bool inside = n >= x->s_min && n <= x->s_max;
  outlet_int(inside ? x->s_in : x->s_out, n);
}

void split_float(t_split *x, double f) {
  bool inside = f >= x->s_min && f <= x->s_max;
  outlet_float(inside ? x->s_in : x->s_out, f);
}

void split_ft1(t_split *x, double f) { x->s_min = f; }
void split_ft2(t_split *x, double f) { x->s_max = f; }

void split_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(split_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(split_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(split_ft1), "ft1", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(split_ft2), "ft2", A_FLOAT, 0);
}

}  // namespace

void register_split_class() {
  register_control_class({"split"}, LOOM_METHOD(split_create), nullptr, sizeof(t_split), split_setup,
                         {{"(int/float) Input to Split", "(int/float) Minimum", "(int/float) Maximum"},
                          {"(int/float) Inside the Range", "(int/float) Outside the Range"}});
}

}  // namespace loom::rt
