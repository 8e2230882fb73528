// `defer` and `deferlow`, one frame: every message passes on from the main context. `defer`
// passes one that already arrived there at once; `deferlow` always queues it behind the work
// waiting there.
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_defer {
  t_object d_ob;
  long d_low;
  void *d_out;
};

void *defer_create(t_symbol *classname, long, t_atom *) {
  auto *x = static_cast<t_defer *>(control_alloc(classname));
  if (!x) return nullptr;
  x->d_low = std::strcmp(classname->s_name, "deferlow") == 0;
  x->d_out = outlet_new(x, nullptr);
  return x;
}

void defer_deliver(t_defer *x, t_symbol *s, short argc, t_atom *argv) {
  outlet_message(x->d_out, s, argc, argv);
}

void defer_anything(t_defer *x, t_symbol *s, long argc, t_atom *argv) {
  (x->d_low ? defer_low : defer)(x, LOOM_METHOD(defer_deliver), s, outlet_count(argc), argv);
}

void defer_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(defer_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_defer_classes() {
  register_control_class({"defer", "deferlow"}, LOOM_METHOD(defer_create), nullptr, sizeof(t_defer),
                         defer_setup, {{"(anything) Input"}, {"(anything) Output From the Main Context"}});
}

}  // namespace loom::rt
