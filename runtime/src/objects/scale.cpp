// `scale in_low in_high out_low out_high [exponent]`: maps a number (or each of a list) from
// the input range to the output range, along a power curve when an exponent other than 1 is
// given. A float among the arguments makes it send floats, otherwise ints (truncated). The
// other inlets set the four bounds. An empty input range maps everything to out_low.
#include <cmath>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_scale {
  t_object s_ob;
  long s_float;
  double s_bounds[4], s_exponent;
  void *s_out;
  void *s_proxies[4];
  long s_inlet;
};

void *scale_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_scale *>(control_alloc(classname));
  if (!x) return nullptr;
  const double defaults[4] = {0, 127, 0, 1};
  for (int i = 0; i < 4; ++i) {
    bool given = i < argc && is_number(argv[i]);
    x->s_bounds[i] = given ? atom_getfloat(argv + i) : defaults[i];
    if (given && argv[i].a_type == A_FLOAT) x->s_float = 1;
  }
  x->s_exponent = argc > 4 && is_number(argv[4]) ? atom_getfloat(argv + 4) : 1;
  for (long i = 4; i >= 1; --i) x->s_proxies[i - 1] = proxy_new(x, i, &x->s_inlet);
  x->s_out = outlet_new(x, nullptr);
  return x;
}

void scale_free(t_scale *x) {
  for (void *p : x->s_proxies) object_free(p);
}

t_atom scale_one(const t_scale *x, double v) {
  const double *b = x->s_bounds;
  double span = b[1] - b[0];
  double t = span == 0 ? 0 : (v - b[0]) / span;
  if (x->s_exponent != 1) t = t < 0 ? -std::pow(-t, x->s_exponent) : std::pow(t, x->s_exponent);
  double out = b[2] + t * (b[3] - b[2]);
  return x->s_float ? float_atom(out) : long_atom(loom_float_to_long(out));
}

void scale_list(t_scale *x, t_symbol *, long argc, t_atom *argv) {
  long inlet = proxy_getinlet(&x->s_ob);
  if (inlet > 0) {
    if (argc > 0 && is_number(argv[0])) x->s_bounds[inlet - 1] = atom_getfloat(argv);
    return;
  }
  std::vector<t_atom> out;
  for (long i = 0; i < argc; ++i)
    if (is_number(argv[i])) out.push_back(scale_one(x, atom_getfloat(argv + i)));
  outlet_atoms(x->s_out, out);
}

void scale_setup(t_class *c) { add_numbers_as_list<t_scale, scale_list>(c); }

}  // namespace

void register_scale_class() {
  register_control_class({"scale"}, LOOM_METHOD(scale_create), LOOM_METHOD(scale_free), sizeof(t_scale),
                         scale_setup);
}

}  // namespace loom::rt
