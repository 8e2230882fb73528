// remap: maps numbers and lists from an input range onto an output range, linearly or along an
// exponential or logarithmic curve, and clips to the output range (common/remap_params.h).
#include <cstddef>
#include <cstdio>

#include "remap_params.h"

namespace {

// Wraps the shared parameter record and its conversion in a control object. Numbers and lists are
// converted and sent out at once, while messages without a method of their own go to
// remap_params_set and send nothing from here. Creation initialises the record before applying the
// arguments, so later conversions find it set up.
t_class *s_class;
constexpr const char *kClassName = "remap";
// Must not exceed 32767, because remap_list narrows the count to short for outlet_list.
constexpr long kMaxListValues = 4096;

struct Remap {
  t_object ob;
  RemapParams params;
  void *outlet;
};
// New fields belong after params; one placed ahead of it stops the build here.
static_assert(offsetof(Remap, params) == sizeof(t_object), "the parameters follow the object header");

void *remap_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Remap *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->outlet = floatout(x);
  remap_params_init(&x->params);
  remap_params_from_arguments(&x->params, &x->ob, argc, argv);
  return x;
}

void remap_float(Remap *x, double value) { outlet_float(x->outlet, remap_convert(x->params, value)); }
void remap_int(Remap *x, t_atom_long value) { remap_float(x, double(value)); }

// Converts up to kMaxListValues elements; a longer list is cut there, and the log says so.
void remap_list(Remap *x, t_symbol *, long argc, t_atom *argv) {
  long n = argc;
  if (n > kMaxListValues) {
    object_error(&x->ob, "a list of %ld values is cut to its first %ld", argc, kMaxListValues);
    n = kMaxListValues;
  }
  // The results get a buffer of their own, so the caller's atoms stay unchanged. An empty list
  // allocates nothing and goes out with a count of 0 and a null pointer.
  t_atom *out = n > 0 ? static_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom)) * n)) : nullptr;
  if (n > 0 && !out) {
    object_error(&x->ob, "no memory for a list of %ld values", n);
    return;
  }
  for (long i = 0; i < n; ++i) atom_setfloat(&out[i], remap_convert(x->params, atom_getfloat(&argv[i])));
  outlet_list(x->outlet, gensym("list"), short(n), out);
  // Freed only after outlet_list has returned, since the outlet was handed this same memory.
  if (out) sysmem_freeptr(out);
}

void remap_anything(Remap *x, t_symbol *s, long argc, t_atom *argv) {
  remap_params_set(&x->params, &x->ob, s, argc, argv);
}

void remap_assist(Remap *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_OUTLET ? "Scaled Output" : "Input / Parameters");
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new(kClassName, LOOM_METHOD(remap_new), nullptr, sizeof(Remap), nullptr, A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(remap_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(remap_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(remap_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(remap_anything), "anything", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(remap_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
