// `live.toggle` and `live.text`, headless, one frame. live.toggle, and live.text in toggle
// mode ("mode" 1): a bang flips it, a number sets it (any non-zero number is 1), and the
// value 0 or 1 is sent; "set" changes it without sending. It starts from its saved initial
// value, sent when the patch has loaded, or off. live.text in its default button mode
// sends a bang for any message.
#include <cstring>

#include "objects/control.h"
#include "objects/preset_state.h"

namespace loom::rt {
namespace {

struct t_livetoggle {
  t_object l_ob;
  long l_button;  // live.text in button mode
  t_atom_long l_value;
  long l_initial;
  void *l_out;
};

void *livetoggle_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_livetoggle *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  x->l_button = std::strcmp(classname->s_name, "live.text") == 0 && args.number("mode", 0) == 0;
  double initial = 0;
  if (args.initial(&initial) && !x->l_button) {
    x->l_value = initial != 0;
    x->l_initial = 1;
  }
  if (std::strcmp(classname->s_name, "live.text") == 0) outlet_new(x, nullptr);
  x->l_out = outlet_new(x, nullptr);
  return x;
}

void livetoggle_send(t_livetoggle *x) {
  if (x->l_button)
    outlet_bang(x->l_out);
  else
    outlet_int(x->l_out, x->l_value);
}

void livetoggle_bang(t_livetoggle *x) {
  x->l_value = !x->l_value;
  livetoggle_send(x);
}

void livetoggle_float(t_livetoggle *x, double f) {
  x->l_value = f != 0;
  livetoggle_send(x);
}

void livetoggle_set(t_livetoggle *x, double f) { x->l_value = f != 0; }

void livetoggle_loadbang(t_livetoggle *x) {
  if (x->l_initial) livetoggle_send(x);
}

// A live.text button has no state to bring back.
void livetoggle_preset(t_livetoggle *x, PresetState *s) {
  if (!x->l_button) s->answer("int", {long_atom(x->l_value)});
}

void livetoggle_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(livetoggle_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(livetoggle_loadbang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(livetoggle_float), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(livetoggle_set), "set", A_FLOAT, 0);
  add_preset_state(c, LOOM_METHOD(livetoggle_preset));
}

}  // namespace

void register_live_toggle_classes() {
  register_control_class(
      {"live.toggle", "live.text"}, LOOM_METHOD(livetoggle_create), nullptr, sizeof(t_livetoggle),
      livetoggle_setup,
      {{"(int) Set and Output, (bang) Flip or Press"}, {"(int/bang) Value", "Not Sent Headless"}});
}

}  // namespace loom::rt
