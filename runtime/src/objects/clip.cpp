// `clip [min] [max]`: a number (or each of a list) held between min and max. A float argument
// makes it send floats, otherwise ints (truncated first). The other inlets set min and max;
// when min is above max the two are taken the other way round.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_clip {
  t_object c_ob;
  long c_float;
  double c_min, c_max;
  void *c_out;
  void *c_proxies[2];
  long c_inlet;
};

void *clip_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_clip *>(control_alloc(classname));
  if (!x) return nullptr;
  for (long i = 0; i < argc && i < 2; ++i)
    if (argv[i].a_type == A_FLOAT) x->c_float = 1;
  x->c_min = argc > 0 && is_number(argv[0]) ? atom_getfloat(argv) : 0;
  x->c_max = argc > 1 && is_number(argv[1]) ? atom_getfloat(argv + 1) : 0;
  for (long i = 2; i >= 1; --i) x->c_proxies[i - 1] = proxy_new(x, i, &x->c_inlet);
  x->c_out = outlet_new(x, nullptr);
  return x;
}

void clip_free(t_clip *x) {
  for (void *p : x->c_proxies) object_free(p);
}

void clip_list(t_clip *x, t_symbol *, long argc, t_atom *argv) {
  long inlet = proxy_getinlet(&x->c_ob);
  if (inlet > 0) {
    if (argc > 0 && is_number(argv[0])) (inlet == 1 ? x->c_min : x->c_max) = atom_getfloat(argv);
    return;
  }
  double low = std::min(x->c_min, x->c_max), high = std::max(x->c_min, x->c_max);
  std::vector<t_atom> out;
  for (long i = 0; i < argc; ++i) {
    if (!is_number(argv[i])) continue;
    double v = atom_getfloat(argv + i);
    v = std::clamp(v, low, high);
    out.push_back(x->c_float ? float_atom(v) : long_atom(loom_float_to_long(v)));
  }
  outlet_atoms(x->c_out, out);
}

void clip_setup(t_class *c) { add_numbers_as_list<t_clip, clip_list>(c); }

}  // namespace

void register_clip_class() {
  register_control_class({"clip"}, LOOM_METHOD(clip_create), LOOM_METHOD(clip_free), sizeof(t_clip),
                         clip_setup,
                         {{"(int/float/list) Input to Clip", "(int/float) Minimum", "(int/float) Maximum"},
                          {"(int/float/list) Clipped Output"}});
}

}  // namespace loom::rt
