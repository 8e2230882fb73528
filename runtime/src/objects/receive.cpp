// `r`/`receive name`: sends out whatever is sent to the name. "set name" binds it to another.
#include "objects/control.h"
#include "objects/receivers.h"

namespace loom::rt {
namespace {

struct t_receive {
  t_object r_ob;
  // Null while nothing is bound, as after creation without a symbol argument; the unbind calls
  // test it.
  t_symbol *r_name;
  void *r_outlet;
};

void receive_set(t_receive *x, t_symbol *name) {
  // The old binding goes first, so "set" to the name already held leaves one binding and each
  // message still arrives once.
  if (x->r_name) receiver_unbind(x->r_name, &x->r_ob);
  x->r_name = name;
  receiver_bind(name, &x->r_ob, x->r_outlet);
}

void *receive_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_receive *>(control_alloc(classname));
  if (!x) return nullptr;
  // Made before the name is bound, since the binding keeps this outlet pointer.
  x->r_outlet = outlet_new(x, nullptr);
  if (argc > 0 && argv[0].a_type == A_SYM) receive_set(x, argv[0].a_w.w_sym);
  return x;
}

void receive_free(t_receive *x) {
  // Waits out deliveries on other threads, so none is still using the outlet afterwards.
  if (x->r_name) receiver_unbind(x->r_name, &x->r_ob);
}

void receive_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(receive_set), "set", A_SYM, 0); }

}  // namespace

void register_receive_class() {
  register_control_class({"r", "receive"}, LOOM_METHOD(receive_create), LOOM_METHOD(receive_free),
                         sizeof(t_receive), receive_setup,
                         {{"(set) Receive From Another Name"}, {"(anything) Messages Sent to the Name"}});
}

}  // namespace loom::rt
