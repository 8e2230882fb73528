// loomtest.echo: a module for the runtime's loading tests. It sends every message out as it
// came and answers "loads" with how often its main ran.
#include "loom/loom.h"

namespace {

struct Echo {
  t_object ob;
  void *out;
};

t_class *echoClass = nullptr;
t_int mainCalls = 0;

void *echo_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Echo *>(object_alloc(echoClass));
  x->out = outlet_new(x, nullptr);
  return x;
}

void echo_anything(Echo *x, t_symbol *s, long argc, t_atom *argv) {
  outlet_anything(x->out, s, static_cast<short>(argc), argv);
}

void *echo_loads(Echo *) { return reinterpret_cast<void *>(mainCalls); }

}  // namespace

LOOM_MODULE_MAIN {
  ++mainCalls;
  echoClass = class_new("loomtest.echo", LOOM_METHOD(echo_new), nullptr, sizeof(Echo), nullptr, A_GIMME, 0);
  class_addmethod(echoClass, LOOM_METHOD(echo_anything), "anything", A_GIMME, 0);
  class_addmethod(echoClass, LOOM_METHOD(echo_loads), "loads", A_CANT, 0);
  class_register(CLASS_BOX, echoClass);
  return 0;
}
