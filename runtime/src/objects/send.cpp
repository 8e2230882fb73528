// `s`/`send name`: every message goes to the receivers of the name. "set name" changes it.
#include "objects/control.h"
#include "objects/receivers.h"

namespace loom::rt {
namespace {

struct t_send {
  t_object s_ob;
  t_symbol *s_name;
};

void *send_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_send *>(control_alloc(classname));
  // A first argument that is not a symbol, such as 5, names nothing and leaves s_name as
  // allocated.
  if (x && argc > 0 && argv[0].a_type == A_SYM) x->s_name = argv[0].a_w.w_sym;
  return x;
}

void send_set(t_send *x, t_symbol *name) { x->s_name = name; }

void send_anything(t_send *x, t_symbol *s, long argc, t_atom *argv) {
  // Without a name the message is dropped; the receiver count is ignored, so 0 receivers is no
  // error here.
  if (x->s_name) send_to_name(x->s_name, s, argc, argv);
}

void send_setup(t_class *c) {
  // Has its own method, so "set foo" changes the target and is not sent on to the receivers.
  class_addmethod(c, LOOM_METHOD(send_set), "set", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(send_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_send_class() {
  register_control_class({"s", "send"}, LOOM_METHOD(send_create), nullptr, sizeof(t_send), send_setup,
                         {{"(anything) Sent to the Name, (set) Send to Another Name"}, {}});
}

}  // namespace loom::rt
