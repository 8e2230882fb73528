// `v`/`value name [initial]`: every value object of a name shares one stored message; any
// message stores it, a bang sends it. The store is global for the run, like send names.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "objects/control.h"

namespace loom::rt {
namespace {

// The mutex guards every access to byName. Keys are symbol pointers hashed by address, which works
// because gensym gives equal names the same pointer.
struct SharedValues {
  std::mutex mutex;
  std::unordered_map<t_symbol *, std::vector<t_atom>> byName;
};

// Never deleted, so no destructor at program exit can take the map from an object still using it.
SharedValues &shared() {
  static SharedValues *v = new SharedValues;
  return *v;
}

struct t_value {
  t_object v_ob;
  t_symbol *v_name;
  void *v_out;
};

// The caller builds the vector before the lock is taken, so only the lookup and the move happen
// under it.
void value_store(t_value *x, std::vector<t_atom> atoms) {
  SharedValues &v = shared();
  std::lock_guard<std::mutex> lock(v.mutex);
  v.byName[x->v_name] = std::move(atoms);
}

void *value_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_value *>(control_alloc(classname));
  if (!x) return nullptr;
  x->v_name = argc > 0 && argv[0].a_type == A_SYM ? argv[0].a_w.w_sym : gensym("");
  // `value x 1 2` stores the list 1 2 under x, replacing what an earlier object stored there.
  if (argc > 1) value_store(x, std::vector<t_atom>(argv + 1, argv + argc));
  x->v_out = outlet_new(x, nullptr);
  return x;
}

void value_bang(t_value *x) {
  std::vector<t_atom> atoms;
  {
    SharedValues &v = shared();
    std::lock_guard<std::mutex> lock(v.mutex);
    auto it = v.byName.find(x->v_name);
    if (it != v.byName.end()) atoms = it->second;
  }
  // Sent from a copy after unlocking: a cord leading back to value_anything would otherwise lock
  // the same non-recursive mutex again.
  outlet_atoms(x->v_out, atoms);
}

void value_anything(t_value *x, t_symbol *s, long argc, t_atom *argv) {
  value_store(x, message_atoms(s, argc, argv));
}

void value_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(value_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(value_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_value_class() {
  // No free function: a stored message outlives the objects that share it.
  register_control_class({"v", "value"}, LOOM_METHOD(value_create), nullptr, sizeof(t_value), value_setup,
                         {{"(bang) Output, (anything) Store"}, {"(anything) Stored Message"}});
}

}  // namespace loom::rt
