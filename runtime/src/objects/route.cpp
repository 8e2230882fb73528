// `route args` and `routepass args`: a message whose selector (or, for a number or a list,
// first element) matches an argument leaves that argument's outlet, `route` without the
// matched part (a bang when nothing is left), `routepass` whole. Anything else leaves the
// rightmost outlet unchanged. Numbers match numerically (1 matches 1.0). Without arguments
// there is one argument, 0. The inlets right of the left one replace the arguments, one each.
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostArguments = 256;

struct t_route {
  t_object r_ob;
  long r_pass;  // routepass
  std::vector<t_atom> *r_args;
  std::vector<void *> *r_outlets;  // one per argument, then the rejects, left to right
  std::vector<void *> *r_proxies;
  long r_inlet;
};

void *route_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_route *>(control_alloc(classname));
  if (!x) return nullptr;
  x->r_pass = std::strcmp(classname->s_name, "routepass") == 0;
  x->r_args = new std::vector<t_atom>(argv, argv + std::min(argc, kMostArguments));
  if (x->r_args->empty()) x->r_args->push_back(long_atom(0));
  x->r_proxies = new std::vector<void *>;
  for (long i = static_cast<long>(x->r_args->size()); i >= 1; --i)
    x->r_proxies->push_back(proxy_new(x, i, &x->r_inlet));
  x->r_outlets = new std::vector<void *>(x->r_args->size() + 1);
  for (long i = static_cast<long>(x->r_outlets->size()) - 1; i >= 0; --i)
    (*x->r_outlets)[i] = outlet_new(x, nullptr);
  return x;
}

void route_free(t_route *x) {
  for (void *p : *x->r_proxies) object_free(p);
  delete x->r_proxies;
  delete x->r_outlets;
  delete x->r_args;
}

// The head of a message is its first element for numbers and lists, its selector otherwise
// ("bang" and "symbol" included).
void route_anything(t_route *x, t_symbol *s, long argc, t_atom *argv) {
  if (long inlet = proxy_getinlet(&x->r_ob); inlet > 0) {
    std::vector<t_atom> atoms = message_atoms(s, argc, argv);
    if (!atoms.empty()) (*x->r_args)[inlet - 1] = atoms[0];
    return;
  }
  bool numeric = s == gensym("list") || s == gensym("int") || s == gensym("float");
  if (numeric && argc == 0) return;
  t_atom head = numeric ? argv[0] : sym_atom(s);
  long restCount = numeric ? argc - 1 : argc;
  t_atom *rest = numeric ? argv + 1 : argv;
  for (size_t i = 0; i < x->r_args->size(); ++i) {
    if (!atoms_equal((*x->r_args)[i], head)) continue;
    void *outlet = (*x->r_outlets)[i];
    if (x->r_pass)
      outlet_message(outlet, s, argc, argv);
    else if (restCount == 0)
      outlet_bang(outlet);
    else
      outlet_atoms(outlet, restCount, rest);
    return;
  }
  outlet_message(x->r_outlets->back(), s, argc, argv);
}

void route_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(route_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_route_classes() {
  register_control_class({"route", "routepass"}, LOOM_METHOD(route_create), LOOM_METHOD(route_free),
                         sizeof(t_route), route_setup,
                         {{"(anything) Input to Route", "(anything) Replace Argument {n}"},
                          {"(anything) Matched Argument {n}", "(anything) No Match: Input Unchanged"}});
}

}  // namespace loom::rt
