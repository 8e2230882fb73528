// `i`/`int [n]` and `f`/`float [n]`, one frame: a number at the left inlet is stored and
// sent, a bang sends the stored number, the right inlet and "set" store without sending.
// `int` truncates floats toward zero; a list stores and sends its first number.
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_store {
  t_object s_ob;
  long s_float;
  double s_value;
  void *s_outlet;
  void *s_proxy;
  long s_inlet;
};

void store_set(t_store *x, double v) {
  x->s_value = x->s_float ? double(float(v)) : double(loom_float_to_long(v));
}

void *store_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_store *>(control_alloc(classname));
  if (!x) return nullptr;
  x->s_float = classname->s_name[0] == 'f';
  if (argc > 0 && is_number(argv[0])) store_set(x, atom_getfloat(argv));
  x->s_proxy = proxy_new(x, 1, &x->s_inlet);
  x->s_outlet = outlet_new(x, x->s_float ? "float" : "int");
  return x;
}

void store_free(t_store *x) { object_free(x->s_proxy); }

void store_bang(t_store *x) {
  if (proxy_getinlet(&x->s_ob) != 0) return;
  if (x->s_float)
    outlet_float(x->s_outlet, x->s_value);
  else
    outlet_int(x->s_outlet, static_cast<t_atom_long>(x->s_value));
}

void store_float(t_store *x, double v) {
  store_set(x, v);
  store_bang(x);
}

void store_int(t_store *x, t_atom_long n) { store_float(x, double(n)); }

void store_list(t_store *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0 && is_number(argv[0])) store_float(x, atom_getfloat(argv));
}

void store_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(store_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(store_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(store_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(store_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(store_set), "set", A_FLOAT, 0);
}

}  // namespace

void register_number_store_classes() {
  register_control_class({"i", "int", "f", "float"}, LOOM_METHOD(store_create), LOOM_METHOD(store_free),
                         sizeof(t_store), store_setup,
                         {{"(int/float) Store and Output, (bang) Output", "(int/float) Store Without Output"},
                          {"(int/float) Stored Number"}});
}

}  // namespace loom::rt
