// `multislider`, headless: "size" sliders (1 by default) within "setminmax" (0 to 127 by
// default). A list sets the sliders from the first on and sends them all; a number sets the
// first slider when there is one slider, or all of them otherwise; a bang sends them;
// "set" keeps a list without sending. Values leave as floats, or as ints with "settype" 0.
// The right outlet exists for the patch's cords; headless, no slider is dragged.
#include <cmath>

#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

constexpr long kMostSliders = 4096;

struct t_multislider {
  t_object m_ob;
  std::vector<double> *m_values;
  double m_min, m_max;
  long m_float;
  void *m_out;
};

double multislider_clip(const t_multislider *x, double v) {
  if (std::isnan(v)) v = x->m_min;
  if (!x->m_float) v = double(loom_float_to_long(v));
  return std::clamp(v, std::min(x->m_min, x->m_max), std::max(x->m_min, x->m_max));
}

void *multislider_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_multislider *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  long size = std::clamp<long>(loom_float_to_long(args.number("size", 1)), 1, kMostSliders);
  x->m_min = 0;
  x->m_max = 127;
  if (const std::vector<t_atom> *range = args.find("setminmax"); range && range->size() >= 2) {
    x->m_min = atom_getfloat(&(*range)[0]);
    x->m_max = atom_getfloat(&(*range)[1]);
  }
  x->m_float = args.number("settype", 1) != 0;
  x->m_values = new std::vector<double>(size, multislider_clip(x, x->m_min));
  outlet_new(x, nullptr);
  x->m_out = outlet_new(x, nullptr);
  return x;
}

void multislider_free(t_multislider *x) { delete x->m_values; }

void multislider_bang(t_multislider *x) {
  std::vector<t_atom> out;
  for (double v : *x->m_values) out.push_back(x->m_float ? float_atom(v) : long_atom(loom_float_to_long(v)));
  if (out.size() == 1)
    outlet_atom(x->m_out, out[0]);
  else
    outlet_list(x->m_out, gensym("list"), static_cast<short>(out.size()), out.data());
}

void multislider_set(t_multislider *x, t_symbol *, long argc, t_atom *argv) {
  std::vector<double> &values = *x->m_values;
  if (argc == 1 && is_number(argv[0])) {
    std::fill(values.begin(), values.end(), multislider_clip(x, atom_getfloat(argv)));
    return;
  }
  for (long i = 0; i < argc && i < static_cast<long>(values.size()); ++i)
    if (is_number(argv[i])) values[i] = multislider_clip(x, atom_getfloat(argv + i));
}

void multislider_list(t_multislider *x, t_symbol *s, long argc, t_atom *argv) {
  multislider_set(x, s, argc, argv);
  multislider_bang(x);
}

void multislider_preset(t_multislider *x, PresetState *s) {
  std::vector<t_atom> values;
  for (double v : *x->m_values) values.push_back(float_atom(v));
  s->answer("list", std::move(values));
}

void multislider_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(multislider_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(multislider_set), "set", A_GIMME, 0);
  add_preset_state(c, LOOM_METHOD(multislider_preset));
  add_numbers_as_list<t_multislider, multislider_list>(c);
}

}  // namespace

void register_multislider_class() {
  register_control_class({"multislider"}, LOOM_METHOD(multislider_create), LOOM_METHOD(multislider_free),
                         sizeof(t_multislider), multislider_setup,
                         {{"(list/int/float) Set Sliders and Output, (bang) Output"},
                          {"(list/int/float) Slider Values", "Not Sent Headless"}});
}

}  // namespace loom::rt
