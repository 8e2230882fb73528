// `join [inlets] [@triggers inlet...]`: each inlet (2 by default) keeps a whole message, and
// the kept messages leave as one list when a triggering inlet receives one (the left only,
// unless @triggers names others; -1 makes every inlet trigger). A bang sends the list again;
// "set" at the left inlet keeps a message without sending.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostInlets = 256;

struct JoinState {
  std::vector<std::vector<t_atom>> parts;
  std::vector<bool> triggers;
  std::vector<void *> proxies;
};

struct t_join {
  t_object j_ob;
  JoinState *j_state;
  long j_inlet;
  void *j_out;
};

void *join_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_join *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  long n = !args.plain().empty() && is_number(args.plain()[0]) ? atom_getlong(&args.plain()[0]) : 2;
  n = std::clamp(n, 1L, kMostInlets);
  x->j_state = new JoinState;
  JoinState &st = *x->j_state;
  st.parts.resize(n);
  st.triggers.assign(n, false);
  st.triggers[0] = true;
  if (const std::vector<t_atom> *t = args.find("triggers")) {
    st.triggers.assign(n, false);
    for (const t_atom &a : *t) {
      long i = atom_getlong(&a);
      if (i == -1) st.triggers.assign(n, true);
      if (i >= 0 && i < n) st.triggers[i] = true;
    }
  }
  for (long i = n - 1; i >= 1; --i) st.proxies.push_back(proxy_new(x, i, &x->j_inlet));
  x->j_out = outlet_new(x, nullptr);
  return x;
}

void join_free(t_join *x) {
  for (void *p : x->j_state->proxies) object_free(p);
  delete x->j_state;
}

void join_output(t_join *x) {
  std::vector<t_atom> all;
  for (const auto &part : x->j_state->parts) all.insert(all.end(), part.begin(), part.end());
  outlet_atoms(x->j_out, all);
}

void join_anything(t_join *x, t_symbol *s, long argc, t_atom *argv) {
  long inlet = proxy_getinlet(&x->j_ob);
  if (s == gensym("bang")) {
    if (x->j_state->triggers[inlet]) join_output(x);
    return;
  }
  x->j_state->parts[inlet] = message_atoms(s, argc, argv);
  if (x->j_state->triggers[inlet]) join_output(x);
}

void join_set(t_join *x, t_symbol *, long argc, t_atom *argv) {
  x->j_state->parts[proxy_getinlet(&x->j_ob)].assign(argv, argv + argc);
}

void join_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(join_set), "set", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(join_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_join_class() {
  register_control_class({"join"}, LOOM_METHOD(join_create), LOOM_METHOD(join_free), sizeof(t_join),
                         join_setup, {{"(anything) Part {n}"}, {"(list) Joined Parts"}});
}

}  // namespace loom::rt
