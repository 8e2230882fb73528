// `sel`/`select args`: a number or symbol equal to an argument bangs that argument's outlet;
// anything else leaves the rightmost outlet unchanged. With one argument, the right inlet
// replaces it. Without arguments there is one argument, 0.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostArguments = 256;

struct t_select {
  t_object s_ob;
  std::vector<t_atom> *s_args;
  std::vector<void *> *s_outlets;  // one per argument, then the rejects
  void *s_proxy;
  long s_inlet;
};

void *select_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_select *>(control_alloc(classname));
  if (!x) return nullptr;
  x->s_args = new std::vector<t_atom>(argv, argv + std::min(argc, kMostArguments));
  if (x->s_args->empty()) x->s_args->push_back(long_atom(0));
  if (x->s_args->size() == 1) x->s_proxy = proxy_new(x, 1, &x->s_inlet);
  x->s_outlets = new std::vector<void *>(x->s_args->size() + 1);
  for (long i = static_cast<long>(x->s_outlets->size()) - 1; i >= 0; --i)
    (*x->s_outlets)[i] = outlet_new(x, nullptr);
  return x;
}

void select_free(t_select *x) {
  if (x->s_proxy) object_free(x->s_proxy);
  delete x->s_outlets;
  delete x->s_args;
}

void select_anything(t_select *x, t_symbol *s, long argc, t_atom *argv) {
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  if (proxy_getinlet(&x->s_ob) == 1) {
    if (!atoms.empty()) (*x->s_args)[0] = atoms[0];
    return;
  }
  if (atoms.size() == 1 || (s == gensym("list") && !atoms.empty())) {
    for (size_t i = 0; i < x->s_args->size(); ++i)
      if (atoms_equal((*x->s_args)[i], atoms[0])) {
        outlet_bang((*x->s_outlets)[i]);
        return;
      }
  }
  outlet_message(x->s_outlets->back(), s, argc, argv);
}

void select_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(select_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_select_class() {
  register_control_class({"sel", "select"}, LOOM_METHOD(select_create), LOOM_METHOD(select_free),
                         sizeof(t_select), select_setup,
                         {{"(int/float/symbol) Input to Match", "(int/float/symbol) Replace the Argument"},
                          {"(bang) Matched Argument {n}", "(anything) No Match: Input Unchanged"}});
}

}  // namespace loom::rt
