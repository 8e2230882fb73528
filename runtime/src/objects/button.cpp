// `button` and `live.button`, headless: any message makes it send a bang.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_button {
  t_object b_ob;
  void *b_out;
};

void *button_create(t_symbol *classname, long, t_atom *) {
  auto *x = static_cast<t_button *>(control_alloc(classname));
  if (x) x->b_out = bangout(x);
  return x;
}

// Selector and arguments are ignored, so a 0 or a list gives the same single bang.
void button_anything(t_button *x, t_symbol *, long, t_atom *) { outlet_bang(x->b_out); }

void button_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(button_anything), "anything", A_GIMME, 0); }

}  // namespace

// Both names share button_create, which hands the name it was given to control_alloc. The free
// function is null because t_button holds no proxies to release.
void register_button_classes() {
  register_control_class({"button", "live.button"}, LOOM_METHOD(button_create), nullptr, sizeof(t_button),
                         button_setup, {{"(anything) Flash and Output a Bang"}, {"(bang) Output"}});
}

}  // namespace loom::rt
