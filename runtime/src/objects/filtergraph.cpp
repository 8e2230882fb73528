// filtergraph~ without its display: a filter type ("lowpass", "highpass", "bandpass",
// "bandstop", "peaknotch", "lowshelf", "highshelf", "allpass"; "resonant" is the band-pass),
// a frequency, a gain and a Q give biquad~ coefficients a0 a1 a2 b1 b2 by the cookbook
// formulas, sent from the left outlet when the patch loads, on "bang" and on every change, with
// the frequency, gain and Q from the outlets to the right. The frequency, gain (linear) and Q
// come to the inlets 1 to 3, or as "list FREQ GAIN Q" at the left; lowpass at 1000 Hz, gain 1
// and Q 0.707 at first.
#include <cstring>

#include "cookbook.h"
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Filtergraph {
  t_object ob;
  FilterType type;
  double freq, gain, q;
  void *coefficients, *freqOut, *gainOut, *qOut;
  long inlet;
};

struct TypeName {
  const char *name;
  FilterType type;
};

constexpr TypeName kTypes[] = {
    {"lowpass", FilterType::Lowpass},   {"highpass", FilterType::Highpass},
    {"bandpass", FilterType::Bandpass}, {"resonant", FilterType::Bandpass},
    {"bandstop", FilterType::Bandstop}, {"peaknotch", FilterType::Peaknotch},
    {"lowshelf", FilterType::Lowshelf}, {"highshelf", FilterType::Highshelf},
    {"allpass", FilterType::Allpass},
};

t_class *filtergraphClass = nullptr;

void *filtergraph_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Filtergraph *>(object_alloc(filtergraphClass));
  if (!x) return nullptr;
  for (long i = 3; i >= 1; --i) proxy_new(x, i, &x->inlet);
  x->qOut = floatout(x);
  x->gainOut = floatout(x);
  x->freqOut = floatout(x);
  x->coefficients = listout(x);
  x->type = FilterType::Lowpass;
  x->freq = 1000, x->gain = 1, x->q = 0.707;
  return x;
}

void filtergraph_bang(Filtergraph *x) {
  const Coefficients c = cookbook(x->type, x->freq, x->gain, x->q, sys_getsr());
  outlet_float(x->qOut, x->q);
  outlet_float(x->gainOut, x->gain);
  outlet_float(x->freqOut, x->freq);
  t_atom list[5];
  const double values[5] = {c.a0, c.a1, c.a2, c.b1, c.b2};
  for (int k = 0; k < 5; ++k) atom_setfloat(list + k, values[k]);
  outlet_list(x->coefficients, nullptr, 5, list);
}

// The three parameters, refusing what gives no filter.
bool set_parameter(Filtergraph *x, long which, double v) {
  static const char *const names[] = {"frequency", "gain", "Q"};
  if (which == 1 ? v < 0 : !(v > 0)) {
    object_error(&x->ob, "a %s of %g gives no filter", names[which], v);
    return false;
  }
  (which == 0 ? x->freq : which == 1 ? x->gain : x->q) = v;
  return true;
}

void filtergraph_float(Filtergraph *x, double v) {
  const long inlet = proxy_getinlet(&x->ob);
  if (inlet < 1 || inlet > 3) {
    object_error(&x->ob, "numbers go to the frequency, gain and Q inlets");
    return;
  }
  if (set_parameter(x, inlet - 1, v)) filtergraph_bang(x);
}
void filtergraph_int(Filtergraph *x, t_atom_long v) { filtergraph_float(x, double(v)); }

void filtergraph_list(Filtergraph *x, t_symbol *, long argc, t_atom *argv) {
  if (argc != 3) {
    object_error(&x->ob, "a list needs a frequency, a gain and a Q, not %ld numbers", argc);
    return;
  }
  for (long k = 0; k < 3; ++k)
    if (!set_parameter(x, k, atom_getfloat(argv + k))) return;
  filtergraph_bang(x);
}

void filtergraph_type(Filtergraph *x, t_symbol *s, long, t_atom *) {
  for (const TypeName &t : kTypes)
    if (std::strcmp(t.name, s->s_name) == 0) x->type = t.type;
  filtergraph_bang(x);
}

void filtergraph_assist(Filtergraph *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(bang/list/filter type) Coefficients", "(float) Frequency", "(float) Gain", "(float) Q"},
              {"(list) biquad~ Coefficients", "(float) Frequency", "(float) Gain", "(float) Q"});
}

}  // namespace

void register_filtergraph_class() {
  filtergraphClass = class_new("filtergraph~", LOOM_METHOD(filtergraph_new), nullptr, sizeof(Filtergraph),
                               nullptr, A_GIMME, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_bang), "bang", 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_bang), "loadbang", A_CANT, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_float), "float", A_FLOAT, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_int), "int", A_LONG, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_list), "list", A_GIMME, 0);
  for (const TypeName &t : kTypes)
    class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_type), t.name, A_GIMME, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, filtergraphClass);
}

}  // namespace loom::rt::signal
