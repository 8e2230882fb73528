// `stripnote`: passes a pitch and its velocity (velocity from the right outlet first) only
// when the velocity is not 0, so note-offs are dropped. The right inlet keeps the velocity
// for the next pitch; a list "pitch velocity" gives both.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_stripnote {
  t_object s_ob;
  t_atom_long s_velocity;
  void *s_pitch, *s_velocityOut;
};

void *stripnote_create(t_symbol *classname, long, t_atom *) {
  auto *x = static_cast<t_stripnote *>(control_alloc(classname));
  if (!x) return nullptr;
  intin(x, 1);
  x->s_velocityOut = intout(x);
  x->s_pitch = intout(x);
  return x;
}

void stripnote_list(t_stripnote *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !is_number(argv[0])) return;
  if (argc > 1 && is_number(argv[1])) x->s_velocity = atom_getlong(argv + 1);
  if (x->s_velocity == 0) return;
  outlet_int(x->s_velocityOut, x->s_velocity);
  outlet_int(x->s_pitch, atom_getlong(argv));
}

void stripnote_in1(t_stripnote *x, t_atom_long v) { x->s_velocity = v; }

void stripnote_setup(t_class *c) {
  add_numbers_as_list<t_stripnote, stripnote_list>(c);
  class_addmethod(c, LOOM_METHOD(stripnote_in1), "in1", A_LONG, 0);
}

}  // namespace

void register_stripnote_class() {
  register_control_class({"stripnote"}, LOOM_METHOD(stripnote_create), nullptr, sizeof(t_stripnote),
                         stripnote_setup,
                         {{"(int/list) Pitch, Passed With a Non-zero Velocity", "(int) Velocity"},
                          {"(int) Pitch", "(int) Velocity"}});
}

}  // namespace loom::rt
