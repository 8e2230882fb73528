// onsetsieve: collects numbers from lists and, on "bang", orders them, thins them out and sends
// the survivors as one list; the store is then emptied.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "comb_sort.h"
#include "loom/loom.h"
#include "r15.h"

namespace {

t_class *s_class;
constexpr const char *kClassName = "onsetsieve";
constexpr long kCapacity = 256;

enum Ordering { ORDER_ASCENDING = 0, ORDER_RANDOM = 1 };  // any other value keeps arrival order

struct Onsetsieve {
  t_object ob;
  float values[kCapacity];  // in arrival order
  t_int32 count;
  t_int32 ordering;
  float minSpacing;
  float dropChance;
  R15Source r15;
  void *outlet;
};

void *onsetsieve_new() {
  auto *x = static_cast<Onsetsieve *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->outlet = listout(x);
  r15_seed(&x->r15);
  return x;
}

void onsetsieve_list(Onsetsieve *x, t_symbol *, long argc, t_atom *argv) {
  long taken = 0;
  while (taken < argc && x->count < kCapacity) x->values[x->count++] = atom_getfloat(&argv[taken++]);
  if (taken < argc)
    object_error(&x->ob, "the store holds %ld values; %ld of the list were dropped", kCapacity, argc - taken);
}

void onsetsieve_float(Onsetsieve *x, double f) { x->minSpacing = float(std::fabs(f)); }
void onsetsieve_randfilter(Onsetsieve *x, double f) { x->dropChance = float(f); }
void onsetsieve_ordering(Onsetsieve *x, t_atom_long n) { x->ordering = t_int32(n); }
void onsetsieve_reset(Onsetsieve *x) { x->count = 0; }

void shuffle(Onsetsieve *x) {
  for (long i = 0; i + 1 < x->count; ++i) {
    const long j = i + r15_pick(&x->r15, x->count - i);
    const float t = x->values[i];
    x->values[i] = x->values[j];
    x->values[j] = t;
  }
}

// Drops values at random and values too close to the last one sent; of two neighbours too close
// to each other a coin sends one. The look-ahead stops at the output count less one, the count
// shrinking with every value dropped or replaced so far.
void onsetsieve_bang(Onsetsieve *x) {
  const long count = x->count;
  if (x->ordering == ORDER_ASCENDING)
    comb_sort(x->values, count);
  else if (x->ordering == ORDER_RANDOM)
    shuffle(x);

  const float *v = x->values;
  const float spacing = x->minSpacing;
  t_atom out[kCapacity];
  long sent = 0, c = count;
  float prev = -FLT_MAX;
  for (long i = 0; i < count; ++i) {
    float value = v[i];
    if (!(r15_unit_closed(&x->r15) > x->dropChance) || std::fabs(value - prev) < spacing) {
      --c;
      continue;
    }
    if (i < c - 1 && std::fabs(v[i + 1] - value) < spacing && r15_next(&x->r15) > 16383) {
      value = v[++i];
      --c;
    }
    atom_setfloat(&out[sent++], value);
    prev = value;
  }
  x->count = 0;
  outlet_list(x->outlet, gensym("list"), short(sent), out);
}

void onsetsieve_assist(Onsetsieve *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_OUTLET ? "List Out" : "Lists In / Float (Filter Value) / Bang to Filter");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(onsetsieve_new), nullptr, sizeof(Onsetsieve), nullptr, 0);
  class_addmethod(c, LOOM_METHOD(onsetsieve_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(onsetsieve_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetsieve_randfilter), "randfilter", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(onsetsieve_ordering), "ordering", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(onsetsieve_reset), "reset", 0);
  class_addmethod(c, LOOM_METHOD(onsetsieve_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(onsetsieve_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
