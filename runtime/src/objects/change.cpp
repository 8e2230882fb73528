// `change [initial]`: a number different from the last one is sent out of the left outlet;
// the middle outlet sends 1 when the number goes from zero to non-zero, the right one 0 when it
// goes from non-zero to zero. A float argument makes it compare floats; otherwise numbers are
// truncated first. "set" changes the stored number without sending.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_change {
  t_object c_ob;
  long c_float;
  double c_value;
  void *c_out, *c_rise, *c_fall;
};

double change_operand(t_change *x, double v) {
  return x->c_float ? double(float(v)) : double(loom_float_to_long(v));
}

void *change_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_change *>(control_alloc(classname));
  if (!x) return nullptr;
  x->c_float = argc > 0 && argv[0].a_type == A_FLOAT;
  if (argc > 0 && is_number(argv[0])) x->c_value = change_operand(x, atom_getfloat(argv));
  x->c_fall = intout(x);
  x->c_rise = intout(x);
  x->c_out = outlet_new(x, nullptr);
  return x;
}

void change_float(t_change *x, double f) {
  double v = change_operand(x, f);
  if (v == x->c_value) return;
  double before = x->c_value;
  x->c_value = v;
  if (before != 0 && v == 0) outlet_int(x->c_fall, 0);
  if (before == 0 && v != 0) outlet_int(x->c_rise, 1);
  if (x->c_float)
    outlet_float(x->c_out, v);
  else
    outlet_int(x->c_out, static_cast<t_atom_long>(v));
}

void change_int(t_change *x, t_atom_long n) { change_float(x, double(n)); }
void change_set(t_change *x, double f) { x->c_value = change_operand(x, f); }

void change_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(change_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(change_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(change_set), "set", A_FLOAT, 0);
}

}  // namespace

void register_change_class() {
  register_control_class({"change"}, LOOM_METHOD(change_create), nullptr, sizeof(t_change), change_setup,
                         {{"(int/float) Input, (set) Store Without Output"},
                          {"(int/float) Changed Input", "(int) 1 When the Input Leaves 0",
                           "(int) 0 When the Input Returns to 0"}});
}

}  // namespace loom::rt
