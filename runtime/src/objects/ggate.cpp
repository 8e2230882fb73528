// `ggate`: messages at the right inlet leave the left outlet or the right one, as the left
// inlet chose: 0 for the left, any other number for the right, a bang flipping it. It
// starts on the left outlet.
#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_ggate {
  t_object g_ob;
  long g_right;
  void *g_left, *g_rightOut;
  void *g_proxy;
  long g_inlet;
};

void *ggate_create(t_symbol *classname, long, t_atom *) {
  auto *x = static_cast<t_ggate *>(control_alloc(classname));
  if (!x) return nullptr;
  x->g_proxy = proxy_new(x, 1, &x->g_inlet);
  x->g_rightOut = outlet_new(x, nullptr);
  x->g_left = outlet_new(x, nullptr);
  return x;
}

void ggate_free(t_ggate *x) { object_free(x->g_proxy); }

void ggate_anything(t_ggate *x, t_symbol *s, long argc, t_atom *argv) {
  if (proxy_getinlet(&x->g_ob) == 1) {
    outlet_message(x->g_right ? x->g_rightOut : x->g_left, s, argc, argv);
    return;
  }
  if (s == gensym("bang")) {
    x->g_right = !x->g_right;
    return;
  }
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  if (atoms.empty() || !is_number(atoms[0])) {
    object_error(&x->g_ob, "the left inlet takes a number");
    return;
  }
  x->g_right = atom_getfloat(&atoms[0]) != 0;
}

void ggate_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(ggate_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_ggate_class() {
  register_control_class({"ggate"}, LOOM_METHOD(ggate_create), LOOM_METHOD(ggate_free), sizeof(t_ggate),
                         ggate_setup,
                         {{"(int) 0 Left, Non-zero Right, (bang) Flip", "(anything) Input"},
                          {"(anything) Left Output", "(anything) Right Output"}});
}

}  // namespace loom::rt
