// unroll: sends the elements of any list or message out of separate outlets, each as a message
// of its own type, rightmost outlet first; a message's selector goes out of the leftmost outlet,
// bare, after its arguments.
#include <cstddef>
#include <cstdio>

#include "loom/loom.h"

namespace {

t_class *s_class;
constexpr long kMostOutlets = 256;
constexpr long kDefaultOutlets = 2;

struct Unroll {
  t_object ob;
  t_int32 outletCount;
  void *outlets[kMostOutlets];  // entry 0 is the leftmost outlet
};
static_assert(offsetof(Unroll, outletCount) == sizeof(t_object),
              "the outlet count follows the object header");

void *unroll_new(t_atom_long count) {
  auto *x = static_cast<Unroll *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->outletCount = count < 1 ? kDefaultOutlets : count > kMostOutlets ? kMostOutlets : count;
  for (long i = x->outletCount - 1; i >= 0; --i) x->outlets[i] = outlet_new(x, nullptr);
  return x;
}

// The elements leave the outlets from `firstOutlet` on, as many as there are outlets for, the
// last one first. An atom of a type that is neither number nor symbol leaves its outlet silent.
void unroll_elements(Unroll *x, long firstOutlet, long argc, t_atom *argv) {
  long n = argc < x->outletCount - firstOutlet ? argc : x->outletCount - firstOutlet;
  for (long k = n - 1; k >= 0; --k) {
    void *out = x->outlets[firstOutlet + k];
    const t_atom &a = argv[k];
    if (a.a_type == A_LONG)
      outlet_int(out, a.a_w.w_long);
    else if (a.a_type == A_FLOAT)
      outlet_float(out, a.a_w.w_float);
    else if (a.a_type == A_SYM && a.a_w.w_sym)
      outlet_anything(out, a.a_w.w_sym, 0, nullptr);
  }
}

void unroll_int(Unroll *x, t_atom_long v) { outlet_int(x->outlets[0], v); }
void unroll_float(Unroll *x, double v) { outlet_float(x->outlets[0], v); }

void unroll_list(Unroll *x, t_symbol *, long argc, t_atom *argv) {
  if (argv) unroll_elements(x, 0, argc, argv);
}

void unroll_anything(Unroll *x, t_symbol *s, long argc, t_atom *argv) {
  if (argv) unroll_elements(x, 1, argc, argv);
  outlet_anything(x->outlets[0], s, 0, nullptr);
}

void unroll_assist(Unroll *, void *, long which, long index, char *text) {
  if (which == ASSIST_INLET)
    std::snprintf(text, ASSIST_STRING_MAX, "Input (anything)");
  else
    std::snprintf(text, ASSIST_STRING_MAX, "Outlet %ld", index + 1);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("unroll", LOOM_METHOD(unroll_new), nullptr, sizeof(Unroll), nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(unroll_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(unroll_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(unroll_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(unroll_anything), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(unroll_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
