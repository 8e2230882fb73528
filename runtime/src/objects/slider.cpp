// `slider` and `dial`, headless, one frame: a number is clipped to the box's range, min to
// min + (size - 1) * mult, kept and sent (as a float with "floatoutput", otherwise an int);
// a bang sends the kept value; "set" keeps one without sending. Without settings the range
// is 0 to 127. The box starts at its saved initial value (sent when the patch has loaded), or
// at min.
#include <cmath>

#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

constexpr double kDefaultSize = 128;

struct t_slider {
  t_object s_ob;
  long s_float;
  double s_value, s_min, s_max;
  long s_initial;  // whether it has a saved initial value
  void *s_out;
};

double slider_clip(const t_slider *x, double v) {
  if (std::isnan(v)) v = x->s_min;
  if (!x->s_float) v = double(loom_float_to_long(v));
  return std::clamp(v, std::min(x->s_min, x->s_max), std::max(x->s_min, x->s_max));
}

void slider_set(t_slider *x, double v) { x->s_value = slider_clip(x, v); }

void *slider_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_slider *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->s_float = args.number("floatoutput", 0) != 0;
  double size = std::max(1.0, args.number("size", kDefaultSize));
  x->s_min = args.number("min", 0);
  x->s_max = x->s_min + (size - 1) * args.number("mult", 1);
  x->s_value = x->s_min;
  double initial = 0;
  if (args.initial(&initial)) {
    slider_set(x, initial);
    x->s_initial = 1;
  }
  x->s_out = outlet_new(x, nullptr);
  return x;
}

void slider_bang(t_slider *x) {
  if (x->s_float)
    outlet_float(x->s_out, x->s_value);
  else
    outlet_int(x->s_out, loom_float_to_long(x->s_value));
}

void slider_loadbang(t_slider *x) {
  if (x->s_initial) slider_bang(x);
}

void slider_float(t_slider *x, double v) {
  slider_set(x, v);
  slider_bang(x);
}

void slider_int(t_slider *x, t_atom_long n) { slider_float(x, double(n)); }

void slider_preset(t_slider *x, PresetState *s) { s->answer("float", {float_atom(x->s_value)}); }

void slider_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(slider_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(slider_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(slider_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(slider_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(slider_set), "set", A_FLOAT, 0);
  add_preset_state(c, LOOM_METHOD(slider_preset));
}

}  // namespace

void register_slider_classes() {
  register_control_class({"slider", "dial"}, LOOM_METHOD(slider_create), nullptr, sizeof(t_slider),
                         slider_setup,
                         {{"(int/float) Set and Output, (bang) Output"}, {"(int/float) Value"}});
}

}  // namespace loom::rt
