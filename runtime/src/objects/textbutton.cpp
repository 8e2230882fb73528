// `textbutton`, headless. In its default button mode any message sends a bang from the
// right outlet and 1 from the left one; in toggle mode ("mode" 1) a bang flips it, a number
// sets it (any non-zero number is 1), and the state leaves the left outlet; "set" changes it
// without sending. The middle outlet exists for the patch's cords; headless, no text is
// typed into the button.
#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

struct t_textbutton {
  t_object t_ob;
  long t_toggle;
  t_atom_long t_value;
  void *t_out, *t_bang;
};

void *textbutton_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_textbutton *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->t_toggle = args.number("mode", 0) != 0;
  x->t_bang = bangout(x);
  outlet_new(x, nullptr);
  x->t_out = intout(x);
  return x;
}

void textbutton_send(t_textbutton *x) {
  if (x->t_toggle) {
    outlet_int(x->t_out, x->t_value);
    return;
  }
  outlet_bang(x->t_bang);
  outlet_int(x->t_out, 1);
}

void textbutton_bang(t_textbutton *x) {
  if (x->t_toggle) x->t_value = !x->t_value;
  textbutton_send(x);
}

void textbutton_float(t_textbutton *x, double f) {
  x->t_value = f != 0;
  textbutton_send(x);
}

void textbutton_set(t_textbutton *x, double f) { x->t_value = f != 0; }

// A button in its default mode has no state to bring back.
void textbutton_preset(t_textbutton *x, PresetState *s) {
  if (x->t_toggle) s->answer("int", {long_atom(x->t_value)});
}

void textbutton_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(textbutton_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(textbutton_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(textbutton_set), "set", A_FLOAT, 0);
  add_preset_state(c, LOOM_METHOD(textbutton_preset));
}

}  // namespace

void register_textbutton_class() {
  register_control_class({"textbutton"}, LOOM_METHOD(textbutton_create), nullptr, sizeof(t_textbutton),
                         textbutton_setup,
                         {{"(anything) Press, (int) Set the State in Toggle Mode"},
                          {"(int) 1 When Pressed, or the State", "Not Sent Headless", "(bang) Pressed"}});
}

}  // namespace loom::rt
