// The recorder class of the runtime tests.
#include "runtime_fixture.h"

namespace loom::test {

namespace {

// ob has to stay first, because make_recorder hands the address of the whole struct out as a
// t_object.
struct Recorder {
  t_object ob;
  t_symbol *name;
  long proxyInlet;
};

t_class *recorderClass = nullptr;

void *recorder_new(t_symbol *name) {
  auto *x = static_cast<Recorder *>(object_alloc(recorderClass));
  x->name = name;
  // Both proxies store into the one proxyInlet; with the object's own inlet 0 they make three.
  proxy_new(x, 2, &x->proxyInlet);
  proxy_new(x, 1, &x->proxyInlet);
  return x;
}

void recorder_anything(Recorder *x, t_symbol *s, long argc, t_atom *argv) {
  recorded().push_back(std::string(x->name->s_name) + "." + std::to_string(proxy_getinlet(&x->ob)) + ": " +
                       rt::message_text(s, argc, argv));
}

}  // namespace

std::vector<std::string> &recorded() {
  // Shared by all recorders and not emptied here, so lines outlive a test until a caller clears
  // them.
  static std::vector<std::string> lines;
  return lines;
}

t_object *make_recorder(const char *name) {
  if (!recorderClass) {
    recorderClass =
        class_new("rt.recorder", LOOM_METHOD(recorder_new), nullptr, sizeof(Recorder), nullptr, A_SYM, 0);
    class_addmethod(recorderClass, LOOM_METHOD(recorder_anything), "anything", A_GIMME, 0);
    class_register(CLASS_BOX, recorderClass);
  }
  t_atom a;
  // This atom fills the class's A_SYM argument and reaches recorder_new as its name.
  atom_setsym(&a, gensym(name));
  return static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("rt.recorder"), 1, &a));
}

}  // namespace loom::test
