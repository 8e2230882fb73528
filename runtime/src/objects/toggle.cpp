// `toggle`, headless: a bang flips it and sends 1 (its "nonzero" value) or 0; a number sets
// it, on for any non-zero number, and is sent on as it came (truncated to an int); "set"
// sets it without sending. It starts from its saved initial value (sent when the patch has
// loaded), or off.
#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

struct t_toggle {
  t_object t_ob;
  t_atom_long t_value, t_nonzero;
  long t_initial;  // whether it has a saved initial value
  void *t_out;
};

void *toggle_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_toggle *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->t_nonzero = loom_float_to_long(args.number("nonzero", 1));
  if (x->t_nonzero == 0) x->t_nonzero = 1;
  double initial = 0;
  if (args.initial(&initial)) {
    x->t_value = loom_float_to_long(initial);
    x->t_initial = 1;
  }
  x->t_out = intout(x);
  return x;
}

void toggle_bang(t_toggle *x) {
  x->t_value = x->t_value ? 0 : x->t_nonzero;
  outlet_int(x->t_out, x->t_value);
}

void toggle_int(t_toggle *x, t_atom_long n) {
  x->t_value = n;
  outlet_int(x->t_out, n);
}

void toggle_loadbang(t_toggle *x) {
  if (x->t_initial) outlet_int(x->t_out, x->t_value);
}

void toggle_set(t_toggle *x, t_atom_long n) { x->t_value = n; }

void toggle_preset(t_toggle *x, PresetState *s) { s->answer("int", {long_atom(x->t_value)}); }

void toggle_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(toggle_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(toggle_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(toggle_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(toggle_set), "set", A_LONG, 0);
  add_preset_state(c, LOOM_METHOD(toggle_preset));
}

}  // namespace

void register_toggle_class() {
  register_control_class({"toggle"}, LOOM_METHOD(toggle_create), nullptr, sizeof(t_toggle), toggle_setup,
                         {{"(bang) Flip, (int) Set and Output"}, {"(int) Off (0) or On"}});
}

}  // namespace loom::rt
