// `swap [initial]`: a number at the left inlet leaves the right outlet, then the number the
// right inlet kept leaves the left one. A float argument makes both leave as floats, otherwise
// as ints. A list "a b" at the left inlet gives both; a bang sends the pair again.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_swap {
  t_object s_ob;
  long s_float;
  double s_left, s_right;
  void *s_outLeft, *s_outRight;
  void *s_proxy;
  long s_inlet;
};

void swap_send(void *outlet, long asFloat, double v) {
  asFloat ? (void)outlet_float(outlet, v) : (void)outlet_int(outlet, loom_float_to_long(v));
}

void *swap_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_swap *>(control_alloc(classname));
  if (!x) return nullptr;
  x->s_float = argc > 0 && argv[0].a_type == A_FLOAT;
  x->s_right = argc > 0 && is_number(argv[0]) ? atom_getfloat(argv) : 0;
  x->s_proxy = proxy_new(x, 1, &x->s_inlet);
  x->s_outRight = outlet_new(x, nullptr);
  x->s_outLeft = outlet_new(x, nullptr);
  return x;
}

void swap_free(t_swap *x) { object_free(x->s_proxy); }

void swap_bang(t_swap *x) {
  if (proxy_getinlet(&x->s_ob) != 0) return;
  swap_send(x->s_outRight, x->s_float, x->s_left);
  swap_send(x->s_outLeft, x->s_float, x->s_right);
}

void swap_list(t_swap *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !is_number(argv[0])) return;
  if (proxy_getinlet(&x->s_ob) == 1) {
    x->s_right = atom_getfloat(argv);
    return;
  }
  x->s_left = atom_getfloat(argv);
  if (argc > 1 && is_number(argv[1])) x->s_right = atom_getfloat(argv + 1);
  swap_bang(x);
}

void swap_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(swap_bang), "bang", 0);
  add_numbers_as_list<t_swap, swap_list>(c);
}

}  // namespace

void register_swap_class() {
  register_control_class({"swap"}, LOOM_METHOD(swap_create), LOOM_METHOD(swap_free), sizeof(t_swap),
                         swap_setup,
                         {{"(int/float/list) Left Number, Output", "(int/float) Right Number"},
                          {"(int/float) Right Number", "(int/float) Left Number"}});
}

}  // namespace loom::rt
