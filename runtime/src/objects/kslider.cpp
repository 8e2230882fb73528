// `kslider`, headless: a note number at the left inlet is sent with the velocity last given
// at the right inlet (0 until one is), velocity from the right outlet first; a list
// "note velocity" gives both. "set" keeps a note without sending; a bang sends the kept one.
#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

struct t_kslider {
  t_object k_ob;
  t_atom_long k_note, k_velocity;
  void *k_noteOut, *k_velocityOut;
};

void *kslider_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_kslider *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  double initial = 0;
  if (args.initial(&initial)) x->k_note = loom_float_to_long(initial);
  intin(x, 1);
  x->k_velocityOut = intout(x);
  x->k_noteOut = intout(x);
  return x;
}

void kslider_bang(t_kslider *x) {
  outlet_int(x->k_velocityOut, x->k_velocity);
  outlet_int(x->k_noteOut, x->k_note);
}

void kslider_int(t_kslider *x, t_atom_long note) {
  x->k_note = note;
  kslider_bang(x);
}

void kslider_in1(t_kslider *x, t_atom_long velocity) { x->k_velocity = velocity; }
void kslider_set(t_kslider *x, t_atom_long note) { x->k_note = note; }

void kslider_list(t_kslider *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !is_number(argv[0])) return;
  if (argc > 1 && is_number(argv[1])) x->k_velocity = atom_getlong(argv + 1);
  kslider_int(x, atom_getlong(argv));
}

void kslider_preset(t_kslider *x, PresetState *s) {
  s->answer("list", {long_atom(x->k_note), long_atom(x->k_velocity)});
}

void kslider_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(kslider_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(kslider_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(kslider_in1), "in1", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(kslider_set), "set", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(kslider_list), "list", A_GIMME, 0);
  add_preset_state(c, LOOM_METHOD(kslider_preset));
}

}  // namespace

void register_kslider_class() {
  register_control_class({"kslider"}, LOOM_METHOD(kslider_create), nullptr, sizeof(t_kslider), kslider_setup,
                         {{"(int) Note, Output", "(int) Velocity"}, {"(int) Note", "(int) Velocity"}});
}

}  // namespace loom::rt
