// `uzi [count] [first]`: a bang sends count bangs (1 by default) as fast as it can, each after
// its index (counting from first, 1 by default) leaves the right outlet; then a bang from the
// middle outlet. A number at the left inlet is the count for that run; the right inlet sets
// the count. "break" or "stop" from inside the loop ends it there.
#include "objects/control.h"

namespace loom::rt {
namespace {

constexpr t_atom_long kMostBangs = 1 << 24;  // a run longer than this would stall the patch

struct t_uzi {
  t_object u_ob;
  t_atom_long u_count, u_first;
  long u_stopped;
  void *u_bang, *u_done, *u_index;
};

void *uzi_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_uzi *>(control_alloc(classname));
  if (!x) return nullptr;
  x->u_count = argc > 0 && is_number(argv[0]) ? atom_getlong(argv) : 1;
  x->u_first = argc > 1 && is_number(argv[1]) ? atom_getlong(argv + 1) : 1;
  intin(x, 1);
  x->u_index = intout(x);
  x->u_done = bangout(x);
  x->u_bang = bangout(x);
  return x;
}

void uzi_run(t_uzi *x, t_atom_long count) {
  count = std::clamp<t_atom_long>(count, 0, kMostBangs);
  x->u_stopped = 0;
  for (t_atom_long i = 0; i < count && !x->u_stopped; ++i) {
    outlet_int(x->u_index, static_cast<t_atom_long>(int64_t(x->u_first) + i));
    outlet_bang(x->u_bang);
  }
  if (!x->u_stopped) outlet_bang(x->u_done);
}

void uzi_bang(t_uzi *x) { uzi_run(x, x->u_count); }
void uzi_int(t_uzi *x, t_atom_long n) { uzi_run(x, n); }
void uzi_in1(t_uzi *x, t_atom_long n) { x->u_count = n; }
void uzi_stop(t_uzi *x) { x->u_stopped = 1; }

void uzi_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(uzi_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(uzi_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(uzi_in1), "in1", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(uzi_stop), "break", 0);
  class_addmethod(c, LOOM_METHOD(uzi_stop), "stop", 0);
}

}  // namespace

void register_uzi_class() {
  register_control_class({"uzi"}, LOOM_METHOD(uzi_create), nullptr, sizeof(t_uzi), uzi_setup);
}

}  // namespace loom::rt
