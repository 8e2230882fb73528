// `live.dial`, `live.numbox` and `live.slider`, headless, one frame: a number is clipped to
// the parameter's range ("parameter_mmin" to "parameter_mmax", 0 to 127 by default), kept
// and sent: from the right outlet as a fraction of the range, then from the left one, as an
// int when "parameter_type" is 1 (int) or 2 (a list of choices), otherwise as a float. A bang
// sends the kept value, "set" keeps one without sending. The box starts at its saved initial
// value, sent when the patch has loaded, or at the bottom of its range.
#include <cmath>

#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

enum ParameterType { kFloat = 0, kInt = 1, kEnum = 2 };

struct t_livedial {
  t_object l_ob;
  double l_value, l_min, l_max;
  long l_int, l_initial;
  void *l_out, *l_fraction;
};

void livedial_set(t_livedial *x, double v) {
  if (std::isnan(v)) v = x->l_min;
  if (x->l_int) v = std::round(v);
  x->l_value = std::clamp(v, std::min(x->l_min, x->l_max), std::max(x->l_min, x->l_max));
}

void *livedial_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_livedial *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  long type = loom_float_to_long(args.number("parameter_type", kFloat));
  x->l_int = type == kInt || type == kEnum;
  x->l_min = args.number("parameter_mmin", 0);
  x->l_max = args.number("parameter_mmax", 127);
  livedial_set(x, x->l_min);
  double initial = 0;
  if (args.initial(&initial)) {
    livedial_set(x, initial);
    x->l_initial = 1;
  }
  x->l_fraction = floatout(x);
  x->l_out = outlet_new(x, nullptr);
  return x;
}

void livedial_bang(t_livedial *x) {
  double span = x->l_max - x->l_min;
  outlet_float(x->l_fraction, span == 0 ? 0 : (x->l_value - x->l_min) / span);
  if (x->l_int)
    outlet_int(x->l_out, loom_float_to_long(x->l_value));
  else
    outlet_float(x->l_out, x->l_value);
}

void livedial_loadbang(t_livedial *x) {
  if (x->l_initial) livedial_bang(x);
}

void livedial_float(t_livedial *x, double v) {
  livedial_set(x, v);
  livedial_bang(x);
}

void livedial_int(t_livedial *x, t_atom_long n) { livedial_float(x, double(n)); }

void livedial_preset(t_livedial *x, PresetState *s) { s->answer("float", {float_atom(x->l_value)}); }

void livedial_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(livedial_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(livedial_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(livedial_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(livedial_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(livedial_set), "set", A_FLOAT, 0);
  add_preset_state(c, LOOM_METHOD(livedial_preset));
}

}  // namespace

void register_live_dial_classes() {
  register_control_class({"live.dial", "live.numbox", "live.slider"}, LOOM_METHOD(livedial_create), nullptr,
                         sizeof(t_livedial), livedial_setup,
                         {{"(int/float) Set and Output, (bang) Output"},
                          {"(int/float) Value", "(float) Value as a Fraction of the Range"}});
}

}  // namespace loom::rt
