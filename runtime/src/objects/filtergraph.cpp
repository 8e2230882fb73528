// filtergraph~ without its display: a cascade of 1 to 24 filters (@nfilters), each a type from
// Max's menu (by name or number: 0 display, 1 lowpass, 2 highpass, 3 bandpass, 4 bandstop,
// 5 peaknotch, 6 lowshelf, 7 highshelf, 8 resonant, 9 allpass), a frequency, a gain and a Q,
// give biquad~ (or cascade~) coefficients, five per filter (a0 a1 a2 b1 b2), from the left
// outlet when the patch loads, on "bang", on every change and when processing starts at another
// sample rate. The frequency, gain (linear) and Q of the selected filter come to the inlets 1
// to 3, or as "list FREQ GAIN Q" at the left, and go out of the outlets 1 to 3. "setfilter"
// takes Max's saved list (index type enable, two display flags, frequency gain Q, then the
// display's ranges) and selects that filter; "mode" sets the selected filter's type. The peak
// and shelf types take the gain as their boost; the gain scales the others, as the gain handle
// of Max's display does. The inlets 4 to 7 and the outlets 4 to 6 are the display's, kept so
// every saved cord loads.
#include <cmath>
#include <cstring>

#include "cookbook.h"
#include "creation_args.h"
#include "signal_object.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr long kMostFilters = 24;
constexpr long kInlets = 8;
constexpr long kSetfilterValues = 14;  // as Max saves one filter
constexpr long kSetfilterRead = 8;     // index type enable flag flag freq gain Q: what sounds

struct Kind {
  const char *name;
  FilterType type;
  bool ownsGain;  // the gain is the filter's boost, not a scale on it
};

// Max's menu order; "display" (0) draws the response without filtering.
constexpr Kind kKinds[] = {
    {"display", FilterType::Lowpass, false},   {"lowpass", FilterType::Lowpass, false},
    {"highpass", FilterType::Highpass, false}, {"bandpass", FilterType::Bandpass, false},
    {"bandstop", FilterType::Bandstop, false}, {"peaknotch", FilterType::Peaknotch, true},
    {"lowshelf", FilterType::Lowshelf, true},  {"highshelf", FilterType::Highshelf, true},
    {"resonant", FilterType::Resonant, false}, {"allpass", FilterType::Allpass, false},
};
constexpr long kKindCount = long(sizeof kKinds / sizeof kKinds[0]);

struct Filter {
  long kind;  // into kKinds
  bool enabled;
  double freq, gain, q;
};

constexpr Filter kDefaultFilter{1, true, 1000, 1, 0.707};

struct Filtergraph {
  t_pxobject ob;
  Filter filters[kMostFilters];
  long count;     // @nfilters
  long selected;  // the filter the inlets 1 to 3 and the outlets 1 to 3 are about
  double sentRate;
  void *coefficients, *freqOut, *gainOut, *qOut;
  long inlet;
};

t_class *filtergraphClass = nullptr;

// A disabled or display filter passes its input through untouched. False when a coefficient
// would not fit the 32-bit atoms it is sent in.
bool filter_coefficients(const Filter &f, double sr, Coefficients &c) {
  if (!f.enabled || f.kind == 0) {
    c = Coefficients{1, 0, 0, 0, 0};
    return true;
  }
  const Kind &k = kKinds[f.kind];
  c = cookbook(k.type, f.freq, f.gain, f.q, sr);
  if (!k.ownsGain) c.a0 *= f.gain, c.a1 *= f.gain, c.a2 *= f.gain;
  for (double v : {c.a0, c.a1, c.a2, c.b1, c.b2})
    if (!std::isfinite(float(v))) return false;
  return true;
}

void filtergraph_bang(Filtergraph *x) {
  const double sr = sys_getsr();
  const Filter &s = x->filters[x->selected];
  outlet_float(x->qOut, s.q);
  outlet_float(x->gainOut, s.gain);
  outlet_float(x->freqOut, s.freq);
  t_atom list[5 * kMostFilters];
  for (long i = 0; i < x->count; ++i) {
    Coefficients c{};
    // Checked when it was set, but at that rate: a huge gain may not fit at this one.
    if (!filter_coefficients(x->filters[i], sr, c)) {
      object_error(&x->ob.z_ob, "filter %ld gives no filter at %g Hz; it passes its input through", i, sr);
      c = Coefficients{1, 0, 0, 0, 0};
    }
    const double values[5] = {c.a0, c.a1, c.a2, c.b1, c.b2};
    for (int k = 0; k < 5; ++k) atom_setfloat(list + 5 * i + k, values[k]);
  }
  x->sentRate = sr;
  outlet_list(x->coefficients, nullptr, short(5 * x->count), list);
}

// Whether `f` gives a filter; `what` and `v` name the value that changed for the message (a
// gain may be 0, a frequency and a Q must be above it). The Q, and the gain of the types whose
// boost it is, must also lie where the cookbook does not hold them, so the coefficients sent are
// those of the setting the outlets report.
bool gives_filter(Filtergraph *x, const Filter &f, const char *what, double v) {
  Coefficients c{};
  const bool valid = std::strcmp(what, "gain") == 0 ? v >= 0 : v > 0;
  if (!std::isfinite(v) || !valid || !filter_coefficients(f, sys_getsr(), c)) {
    object_error(&x->ob.z_ob, "a %s of %g gives no filter", what, v);
    return false;
  }
  if (f.q < kLeastQ || f.q > kMostQ) {
    object_error(&x->ob.z_ob, "the Q must be from %g to %g, not %g", kLeastQ, kMostQ, f.q);
    return false;
  }
  if (kKinds[f.kind].ownsGain && f.gain > kMostGain) {
    object_error(&x->ob.z_ob, "a %s takes a gain up to %g, not %g", kKinds[f.kind].name, kMostGain, f.gain);
    return false;
  }
  return true;
}

// One parameter (0 frequency, 1 gain, 2 Q) of `f`, left as it was when refused.
bool set_parameter(Filtergraph *x, Filter &f, long which, double v) {
  static const char *const names[] = {"frequency", "gain", "Q"};
  Filter changed = f;
  (which == 0 ? changed.freq : which == 1 ? changed.gain : changed.q) = v;
  if (!gives_filter(x, changed, names[which], v)) return false;
  f = changed;
  return true;
}

// A type by name or by its number in Max's menu; -1 (and a message) when it is neither.
long kind_of(Filtergraph *x, const t_atom *a) {
  if (a->a_type == A_SYM) {
    for (long k = 0; k < kKindCount; ++k)
      if (std::strcmp(kKinds[k].name, a->a_w.w_sym->s_name) == 0) return k;
    object_error(&x->ob.z_ob, "no filter type %s", a->a_w.w_sym->s_name);
    return -1;
  }
  const double v = atom_getfloat(a);
  if (v >= 0 && v < kKindCount && v == std::floor(v)) return loom_float_to_long(v);
  object_error(&x->ob.z_ob, "no filter type %g; the types are 0 (display) to 9 (allpass)", v);
  return -1;
}

bool set_kind(Filtergraph *x, Filter &f, long kind) {
  if (kind < 0) return false;
  Filter changed = f;
  changed.kind = kind;
  if (!gives_filter(x, changed, "gain", f.gain)) return false;  // a huge gain may not suit the type
  f = changed;
  return true;
}

bool set_count(Filtergraph *x, const t_atom *a) {
  const double v = atom_getfloat(a);
  if (a->a_type == A_SYM || !(v >= 1 && v <= kMostFilters) || v != std::floor(v)) {
    object_error(&x->ob.z_ob, "nfilters takes 1 to %ld filters", kMostFilters);
    return false;
  }
  const long count = loom_float_to_long(v);
  for (long i = x->count; i < count; ++i) x->filters[i] = kDefaultFilter;
  x->count = count;
  x->selected = std::min(x->selected, count - 1);
  return true;
}

// Max's setfilter lists, one filter each (or several, 14 values each); all are checked before
// any is stored, so a refused list changes nothing.
bool set_filters(Filtergraph *x, long argc, const t_atom *argv) {
  const long groups = argc % kSetfilterValues == 0 ? argc / kSetfilterValues : 1;
  const long step = groups > 1 ? kSetfilterValues : argc;
  if (argc < kSetfilterRead || (groups == 1 && argc > kSetfilterValues)) {
    object_error(&x->ob.z_ob, "setfilter needs index, type, enable, two flags, frequency, gain and Q");
    return false;
  }
  Filter trial[kMostFilters];
  std::memcpy(trial, x->filters, sizeof trial);
  long selected = x->selected;
  for (long g = 0; g < groups; ++g) {
    const t_atom *v = argv + g * step;
    const double index = atom_getfloat(v);
    if (v[0].a_type == A_SYM || !(index >= 0 && index < x->count) || index != std::floor(index)) {
      object_error(&x->ob.z_ob, "setfilter: no filter %g among %ld", index, x->count);
      return false;
    }
    selected = loom_float_to_long(index);
    Filter &f = trial[selected];
    if (!set_kind(x, f, kind_of(x, v + 1))) return false;
    f.enabled = atom_getfloat(v + 2) != 0;
    for (long k = 0; k < 3; ++k)
      if (!set_parameter(x, f, k, atom_getfloat(v + 5 + k))) return false;
  }
  std::memcpy(x->filters, trial, sizeof trial);
  x->selected = selected;
  return true;
}

void *filtergraph_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Filtergraph *>(object_alloc(filtergraphClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 0);
  for (long i = kInlets - 1; i >= 1; --i) proxy_new(x, i, &x->inlet);
  intout(x);  // the display's outlets, from the right: kept for cords, never sent
  listout(x);
  floatout(x);
  x->qOut = floatout(x);
  x->gainOut = floatout(x);
  x->freqOut = floatout(x);
  x->coefficients = listout(x);
  x->filters[0] = kDefaultFilter;
  x->count = 1;
  // A saved patch's settings: the count first, as the other two name filters within it.
  const CreationArgs args(argc, argv);
  if (const std::vector<t_atom> *v = args.find("nfilters"); v && !v->empty()) set_count(x, v->data());
  if (const std::vector<t_atom> *v = args.find("mode"); v && !v->empty())
    set_kind(x, x->filters[0], kind_of(x, v->data()));
  if (const std::vector<t_atom> *v = args.find("setfilter")) set_filters(x, long(v->size()), v->data());
  return x;
}

void filtergraph_free(Filtergraph *x) { z_dsp_free(&x->ob); }

void filtergraph_float(Filtergraph *x, double v) {
  const long inlet = proxy_getinlet(&x->ob.z_ob);
  if (inlet >= 4) {
    object_error(&x->ob.z_ob, "inlet %ld sets the display, which is not drawn here; %g refused", inlet, v);
    return;
  }
  if (inlet < 1) {
    object_error(&x->ob.z_ob, "numbers go to the frequency, gain and Q inlets");
    return;
  }
  if (set_parameter(x, x->filters[x->selected], inlet - 1, v)) filtergraph_bang(x);
}
void filtergraph_int(Filtergraph *x, t_atom_long v) { filtergraph_float(x, double(v)); }

void filtergraph_list(Filtergraph *x, t_symbol *, long argc, t_atom *argv) {
  if (proxy_getinlet(&x->ob.z_ob) != 0) {
    object_error(&x->ob.z_ob, "a list of frequency, gain and Q goes to the left inlet");
    return;
  }
  if (argc != 3) {
    object_error(&x->ob.z_ob, "a list needs a frequency, a gain and a Q, not %ld numbers", argc);
    return;
  }
  Filter f = x->filters[x->selected];
  for (long k = 0; k < 3; ++k)
    if (!set_parameter(x, f, k, atom_getfloat(argv + k))) return;
  x->filters[x->selected] = f;
  filtergraph_bang(x);
}

void filtergraph_type(Filtergraph *x, t_symbol *s, long, t_atom *) {
  t_atom name;
  atom_setsym(&name, s);
  if (set_kind(x, x->filters[x->selected], kind_of(x, &name))) filtergraph_bang(x);
}

void filtergraph_mode(Filtergraph *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) {
    object_error(&x->ob.z_ob, "mode needs a filter type");
    return;
  }
  if (set_kind(x, x->filters[x->selected], kind_of(x, argv))) filtergraph_bang(x);
}

void filtergraph_nfilters(Filtergraph *x, t_symbol *, long argc, t_atom *argv) {
  t_atom none;
  atom_setsym(&none, gensym(""));
  if (set_count(x, argc > 0 ? argv : &none)) filtergraph_bang(x);
}

void filtergraph_setfilter(Filtergraph *x, t_symbol *, long argc, t_atom *argv) {
  if (set_filters(x, argc, argv)) filtergraph_bang(x);
}

// Coefficients depend on the sample rate: a chain compiled at another rate gets them afresh.
void filtergraph_dsp(Filtergraph *x, t_signal **, short *) {
  if (sys_getsr() != x->sentRate) filtergraph_bang(x);
}

void filtergraph_assist(Filtergraph *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(bang/list/filter type/mode/setfilter/nfilters) Coefficients", "(float) Frequency (Hz)",
               "(float) Gain (Linear)", "(float) Q", "(float) Display, Not Drawn Here"},
              {"(list) biquad~ or cascade~ Coefficients", "(float) Frequency (Hz)", "(float) Gain (Linear)",
               "(float) Q", "Kept for Max's Cords"});
}

}  // namespace

void register_filtergraph_class() {
  filtergraphClass =
      make_class("filtergraph~", LOOM_METHOD(filtergraph_new), LOOM_METHOD(filtergraph_free),
                 sizeof(Filtergraph), LOOM_METHOD(filtergraph_dsp), LOOM_METHOD(filtergraph_assist));
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_bang), "bang", 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_bang), "loadbang", A_CANT, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_float), "float", A_FLOAT, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_int), "int", A_LONG, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_list), "list", A_GIMME, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_mode), "mode", A_GIMME, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_nfilters), "nfilters", A_GIMME, 0);
  class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_setfilter), "setfilter", A_GIMME, 0);
  for (const Kind &k : kKinds)
    class_addmethod(filtergraphClass, LOOM_METHOD(filtergraph_type), k.name, A_GIMME, 0);
}

}  // namespace loom::rt::signal
