// `minimum [n]` and `maximum [n]`, one frame: the smaller (larger) of the left number and the
// one the right inlet kept, or of all the numbers of a list at the left inlet. A float
// argument makes it compare and send floats; otherwise numbers are truncated first.
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_extreme {
  t_object e_ob;
  long e_float, e_max;
  double e_right;
  void *e_out;
  void *e_proxy;
  long e_inlet;
};

double extreme_operand(const t_extreme *x, double v) {
  return x->e_float ? v : double(loom_float_to_long(v));
}

void *extreme_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_extreme *>(control_alloc(classname));
  if (!x) return nullptr;
  x->e_max = std::strcmp(classname->s_name, "maximum") == 0;
  x->e_float = argc > 0 && argv[0].a_type == A_FLOAT;
  x->e_right = argc > 0 && is_number(argv[0]) ? extreme_operand(x, atom_getfloat(argv)) : 0;
  x->e_proxy = proxy_new(x, 1, &x->e_inlet);
  x->e_out = outlet_new(x, nullptr);
  return x;
}

void extreme_free(t_extreme *x) { object_free(x->e_proxy); }

void extreme_list(t_extreme *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !is_number(argv[0])) return;
  if (proxy_getinlet(&x->e_ob) == 1) {
    x->e_right = extreme_operand(x, atom_getfloat(argv));
    return;
  }
  double best = argc == 1 ? x->e_right : extreme_operand(x, atom_getfloat(argv));
  for (long i = 0; i < argc; ++i) {
    if (!is_number(argv[i])) continue;
    double v = extreme_operand(x, atom_getfloat(argv + i));
    best = x->e_max ? std::max(best, v) : std::min(best, v);
  }
  x->e_float ? (void)outlet_float(x->e_out, best)
             : (void)outlet_int(x->e_out, static_cast<t_atom_long>(best));
}

void extreme_setup(t_class *c) { add_numbers_as_list<t_extreme, extreme_list>(c); }

}  // namespace

void register_minimum_classes() {
  register_control_class(
      {"minimum", "maximum"}, LOOM_METHOD(extreme_create), LOOM_METHOD(extreme_free), sizeof(t_extreme),
      extreme_setup,
      {{"(int/float/list) Numbers to Compare, Output", "(int/float) Number to Compare With"},
       {"(int/float) Result"}});
}

}  // namespace loom::rt
