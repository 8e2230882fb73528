// `b`/`bangbang N`: any message makes N bangs (2 by default), sent right to left.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr long kMostOutlets = 64;

struct t_bangbang {
  t_object b_ob;
  long b_count;
  void *b_outlets[kMostOutlets];  // left to right
};

void *bangbang_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_bangbang *>(control_alloc(classname));
  if (!x) return nullptr;
  // A first argument that is not a number leaves 2; 0 or less then becomes 1 outlet, and 100
  // becomes 64.
  long n = argc > 0 && is_number(argv[0]) ? atom_getlong(argv) : 2;
  x->b_count = std::clamp(n, 1L, kMostOutlets);
  // Each new outlet goes to the left of those already made, so counting down leaves entry 0
  // leftmost.
  for (long i = x->b_count - 1; i >= 0; --i) x->b_outlets[i] = bangout(x);
  return x;
}

void bangbang_anything(t_bangbang *x, t_symbol *, long, t_atom *) {
  for (long i = x->b_count - 1; i >= 0; --i) outlet_bang(x->b_outlets[i]);
}

void bangbang_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(bangbang_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_bangbang_class() {
  // One text serves any number of outlets: the leftmost reads "(bang) Output 1" although it fires
  // last.
  register_control_class({"b", "bangbang"}, LOOM_METHOD(bangbang_create), nullptr, sizeof(t_bangbang),
                         bangbang_setup, {{"(anything) Output Bangs Right to Left"}, {"(bang) Output {n}"}});
}

}  // namespace loom::rt
