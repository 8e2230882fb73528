// `loadbang`: a bang when the patcher file around it has been built, and on "bang".
#include "objects/builtins.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

struct t_loadbang {
  t_object l_ob;
  void *l_outlet;
};

t_class *loadbangClass = nullptr;

void *loadbang_create(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_loadbang *>(object_alloc(loadbangClass));
  if (x) x->l_outlet = bangout(x);
  return x;
}

void loadbang_bang(t_loadbang *x) { outlet_bang(x->l_outlet); }

}  // namespace

void register_loadbang_class() {
  loadbangClass =
      class_new("loadbang", LOOM_METHOD(loadbang_create), nullptr, sizeof(t_loadbang), nullptr, A_GIMME, 0);
  class_addmethod(loadbangClass, LOOM_METHOD(loadbang_bang), "loadbang", A_CANT, 0);
  class_addmethod(loadbangClass, LOOM_METHOD(loadbang_bang), "bang", 0);
  class_register(CLASS_BOX, loadbangClass);
}

}  // namespace loom::rt
