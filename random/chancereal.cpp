// chancereal: three inlets, three kinds of random value in 0..1: uniform (left), a normal value
// restricted to 0..1 (middle) and a draw from a mixture of three such normals (right). A bang
// draws; a number draws and multiplies the value by it.
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "loom/loom.h"
#include "well_random.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "chancereal";

struct Component {
  double mean, deviation, weight;
  double area;  // the component's relative chance in the three-component draw
};

struct Chancereal {
  t_object ob;
  WellState generator;
  Component components[3];
  long inletNumber;  // set by the proxies
  void *proxies[2];
  void *outlet;
};
static_assert(offsetof(Chancereal, generator) == sizeof(t_object), "the generator follows the header");

// The area of a bump of height `weight` over 0..1. The quotients are taken in single precision,
// as the chances have always been computed.
void component_set_area(Component *c) {
  const float m = float(c->mean), s = float(c->deviation);
  c->area = (std::erf(double((1.0f - m) / s)) - std::erf(double(-m / s))) * c->weight * c->deviation;
}

void *chancereal_new() {
  auto *x = static_cast<Chancereal *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->proxies[1] = proxy_new(x, 2, &x->inletNumber);
  x->proxies[0] = proxy_new(x, 1, &x->inletNumber);
  x->outlet = floatout(x);
  well_seed(&x->generator);
  for (Component &c : x->components) c = Component{0.5, 1.0, 1.0, 1.0};
  return x;
}

void chancereal_free(Chancereal *x) {
  for (void *p : x->proxies)
    if (p) object_free(p);
}

double mean_or_default(const t_atom *a) {
  const double v = atom_getfloat(a);
  return v >= 0.0 && v <= 1.0 ? v : 0.5;
}

double deviation_or_default(const t_atom *a, double largest) {
  const double v = atom_getfloat(a);
  return v > 0.0 && v <= largest ? v : 1.0;
}

// Nine atoms or more set the three components; fewer set component 1's mean and deviation, and
// a single atom its mean only (the deviation is then kept rather than read past the list).
void chancereal_list(Chancereal *x, t_symbol *, long argc, t_atom *argv) {
  if (argc >= 9) {
    // An infinite area would take every draw that falls past the areas before it to the
    // components after it, so the component itself would never be chosen. (A negative weight,
    // infinite or not, reads as 1 like any negative one.)
    for (int k = 0; k < 3; ++k)
      if (atom_getfloat(&argv[3 * k + 2]) == HUGE_VAL) {
        object_error(&x->ob, "weights must be finite; the list is ignored");
        return;
      }
    for (int k = 0; k < 3; ++k) {
      Component &c = x->components[k];
      c.mean = mean_or_default(&argv[3 * k]);
      c.deviation = deviation_or_default(&argv[3 * k + 1], 1000.0);
      const double weight = atom_getfloat(&argv[3 * k + 2]);
      c.weight = weight >= 0.0 ? weight : 1.0;
      component_set_area(&c);
    }
    return;
  }
  if (argc < 1) {
    object_error(&x->ob, "a list needs a mean (and a deviation), or nine values");
    return;
  }
  Component &first = x->components[0];
  first.mean = mean_or_default(&argv[0]);
  if (argc >= 2) first.deviation = deviation_or_default(&argv[1], 10.0);
  component_set_area(&first);
}

double three_component_draw(Chancereal *x) {
  const Component *c = x->components;
  const double d = (c[0].area + c[1].area + c[2].area) * well_uniform(&x->generator);
  const Component &pick = d < c[0].area ? c[0] : d < c[0].area + c[1].area ? c[1] : c[2];
  return well_gaussian_window(&x->generator, pick.mean, pick.deviation);
}

void chancereal_draw(Chancereal *x, double factor) {
  double v;
  switch (proxy_getinlet(&x->ob)) {
    case 0:
      v = well_uniform_below_one_f32(&x->generator);
      break;
    case 1:
      v = well_gaussian_window(&x->generator, x->components[0].mean, x->components[0].deviation);
      break;
    default:
      v = three_component_draw(x);
      break;
  }
  outlet_float(x->outlet, v * factor);
}

void chancereal_bang(Chancereal *x) { chancereal_draw(x, 1.0); }
void chancereal_float(Chancereal *x, double f) { chancereal_draw(x, f); }
void chancereal_int(Chancereal *x, t_atom_long n) { chancereal_draw(x, double(n)); }

void chancereal_assist(Chancereal *, void *, long which, long index, char *text) {
  static const char *const inlets[] = {"Flat Random / Parameters", "Gaussian Random", "Three Gauss. Random"};
  const char *t = which == ASSIST_OUTLET ? "Random Float Out" : index >= 0 && index < 3 ? inlets[index] : "";
  std::snprintf(text, ASSIST_STRING_MAX, "%s", t);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(chancereal_new), LOOM_METHOD(chancereal_free),
                         sizeof(Chancereal), nullptr, 0);
  class_addmethod(c, LOOM_METHOD(chancereal_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(chancereal_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(chancereal_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(chancereal_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(chancereal_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
