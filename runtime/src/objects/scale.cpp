// `scale in_low in_high out_low out_high [exponent] [@classic 0/1]`: maps a number (or each of
// a list) from the input range to the output range, along a power curve when an exponent other
// than 1 is given. A float among the arguments makes it send floats, otherwise ints (truncated).
// The other inlets set the four bounds and the exponent. An empty input range maps everything
// to out_low. With @classic 1 (or "classic 1") the exponent is the base of an exponential
// curve, Max's older mapping. A number that is not finite is refused, at any inlet.
#include <cmath>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_scale {
  t_object s_ob;
  long s_float;
  long s_classic;
  double s_bounds[4], s_exponent;
  void *s_out;
  void *s_proxies[5];
  long s_inlet;
};

void scale_check_base(t_scale *x) {
  if (x->s_classic && !(x->s_exponent > 0))
    object_error(&x->s_ob, "the classic curve needs a base above 0, not %g: it maps in a straight line",
                 x->s_exponent);
}

void *scale_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_scale *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  const std::vector<t_atom> &plain = args.plain();
  const double defaults[5] = {0, 127, 0, 1, 1};
  double given[5];
  for (size_t i = 0; i < 5; ++i) {
    bool number = i < plain.size() && is_number(plain[i]);
    given[i] = number ? atom_getfloat(&plain[i]) : defaults[i];
    if (!std::isfinite(given[i])) {
      object_error(&x->s_ob, "argument %zu must be a finite number, not %s", i + 1,
                   atoms_text(1, &plain[i]).c_str());
      given[i] = defaults[i];
    }
    if (number && i < 4 && plain[i].a_type == A_FLOAT) x->s_float = 1;
  }
  std::copy(given, given + 4, x->s_bounds);
  x->s_exponent = given[4];
  x->s_classic = args.number("classic", 0) != 0;
  scale_check_base(x);
  for (long i = 5; i >= 1; --i) x->s_proxies[i - 1] = proxy_new(x, i, &x->s_inlet);
  x->s_out = outlet_new(x, nullptr);
  return x;
}

void scale_free(t_scale *x) {
  for (void *p : x->s_proxies) object_free(p);
}

// Where v lies along the curve from in_low (0) to in_high (1), before the output range.
double scale_position(const t_scale *x, double v) {
  const double *b = x->s_bounds;
  double span = b[1] - b[0];
  double t = span == 0 ? 0 : (v - b[0]) / span;
  if (x->s_classic) {
    // Max's classic formula, b^(x - in_high) scaled by the output range, meets out_high at
    // in_high but not out_low at in_low; normalising it to (b^(x - in_low) - 1) / (b^span - 1)
    // keeps its shape and meets both ends.
    double k = x->s_exponent > 0 ? std::log(x->s_exponent) * span : 0;
    if (k == 0) return t;
    // For a steep curve the written form overflows; the form in powers not above 1 does not.
    return k > 0 ? (std::exp(k * (t - 1)) - std::exp(-k)) / -std::expm1(-k)
                 : std::expm1(k * t) / std::expm1(k);
  }
  if (x->s_exponent != 1) t = t < 0 ? -std::pow(-t, x->s_exponent) : std::pow(t, x->s_exponent);
  return t;
}

t_atom scale_one(const t_scale *x, double v) {
  double out = x->s_bounds[2] + scale_position(x, v) * (x->s_bounds[3] - x->s_bounds[2]);
  return x->s_float ? float_atom(out) : long_atom(loom_float_to_long(out));
}

void scale_list(t_scale *x, t_symbol *, long argc, t_atom *argv) {
  long inlet = proxy_getinlet(&x->s_ob);
  for (long i = 0; i < argc; ++i)
    if (is_number(argv[i]) && !std::isfinite(atom_getfloat(argv + i))) {
      object_error(&x->s_ob, "inlet %ld takes finite numbers, not %s", inlet + 1,
                   atoms_text(1, argv + i).c_str());
      return;
    }
  if (inlet > 0) {
    if (argc == 0 || !is_number(argv[0])) return;
    if (inlet == 5) {
      x->s_exponent = atom_getfloat(argv);
      scale_check_base(x);
    } else {
      x->s_bounds[inlet - 1] = atom_getfloat(argv);
    }
    return;
  }
  std::vector<t_atom> out;
  for (long i = 0; i < argc; ++i)
    if (is_number(argv[i])) out.push_back(scale_one(x, atom_getfloat(argv + i)));
  outlet_atoms(x->s_out, out);
}

void scale_classic(t_scale *x, t_atom_long on) {
  x->s_classic = on != 0;
  scale_check_base(x);
}

void scale_setup(t_class *c) {
  add_numbers_as_list<t_scale, scale_list>(c);
  class_addmethod(c, LOOM_METHOD(scale_classic), "classic", A_LONG, 0);
}

}  // namespace

void register_scale_class() {
  register_control_class(
      {"scale"}, LOOM_METHOD(scale_create), LOOM_METHOD(scale_free), sizeof(t_scale), scale_setup,
      {{"(int/float/list) Input to Scale", "(int/float) Input Low", "(int/float) Input High",
        "(int/float) Output Low", "(int/float) Output High", "(int/float) Exponent"},
       {"(int/float/list) Scaled Output"}});
}

}  // namespace loom::rt
