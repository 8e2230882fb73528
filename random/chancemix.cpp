// chancemix: "int" below 2 sends a uniform value, 2 or more a draw from the mixture of
// chancemix_table.h.
#include <cstddef>
#include <cstdio>

#include "chancemix_table.h"

namespace {

// Answers each incoming number with one random float. Registration sets this class pointer, which
// chancemix_new needs to allocate an object. Lists replace the mixture table between draws, and
// both kinds of draw advance the same generator.
t_class *s_class;
constexpr const char *kClassName = "chancemix";

struct Chancemix {
  t_object ob;
  WellState generator;
  ChancemixTable table;
  void *outlet;
};
static_assert(offsetof(Chancemix, generator) == sizeof(t_object), "the generator follows the header");

void *chancemix_new(t_atom_long) {
  auto *x = static_cast<Chancemix *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->outlet = floatout(x);
  well_seed(&x->generator);
  // chancemix_draw reads cumulative[count - 1], so the table needs a component before the first
  // int arrives.
  chancemix_table_init(&x->table);
  return x;
}

void chancemix_list(Chancemix *x, t_symbol *, long argc, t_atom *argv) {
  // A refused list leaves the previous table in force; null means it was set.
  if (const char *refused = chancemix_table_set(&x->table, argc, argv)) object_error(&x->ob, "%s", refused);
}

// The count arrives through the runtime's saturating conversion, so a huge float stays huge.
void chancemix_int(Chancemix *x, t_atom_long n) {
  // The number only picks the branch: -3 and 1 both draw uniformly, 2 and 500 both from the
  // mixture.
  const double v =
      n < 2 ? well_uniform_below_one_f32(&x->generator) : chancemix_draw(x->table, &x->generator);
  outlet_float(x->outlet, v);
}

void chancemix_assist(Chancemix *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_OUTLET ? "Random Vals Out" : "Triggers / Parameters");
}

}  // namespace

// No free function is passed, since generator and table lie inside the object itself.
LOOM_MODULE_MAIN {
  t_class *c =
      class_new(kClassName, LOOM_METHOD(chancemix_new), nullptr, sizeof(Chancemix), nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(chancemix_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(chancemix_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(chancemix_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
