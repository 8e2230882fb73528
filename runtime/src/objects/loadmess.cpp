// `loadmess message`: sends its message when the patch around it has loaded, and on bang.
// "set message" replaces it.
#include "objects/control.h"

namespace loom::rt {
namespace {

// Keeps one list of atoms per box, filled from the creation arguments, replaced whole by "set" and
// freed with the box. One handler answers both "loadbang" and "bang", so loading and banging send
// the same thing.
struct t_loadmess {
  t_object l_ob;
  std::vector<t_atom> *l_message;
  void *l_outlet;
};

void *loadmess_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_loadmess *>(control_alloc(classname));
  if (!x) return nullptr;
  x->l_message = new std::vector<t_atom>(argv, argv + argc);
  x->l_outlet = outlet_new(x, nullptr);
  return x;
}

void loadmess_free(t_loadmess *x) { delete x->l_message; }

void loadmess_bang(t_loadmess *x) {
  // What the box sends may come back as "set" and reassign the stored list, so a copy is sent.
  std::vector<t_atom> message = *x->l_message;
  // With no arguments, or after a bare "set", there is nothing to send but a bang.
  if (message.empty())
    outlet_bang(x->l_outlet);
  else
    outlet_atoms(x->l_outlet, message);
}

void loadmess_set(t_loadmess *x, t_symbol *, long argc, t_atom *argv) {
  x->l_message->assign(argv, argv + argc);
}

void loadmess_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(loadmess_bang), "loadbang", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(loadmess_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(loadmess_set), "set", A_GIMME, 0);
}

}  // namespace

void register_loadmess_class() {
  register_control_class(
      {"loadmess"}, LOOM_METHOD(loadmess_create), LOOM_METHOD(loadmess_free), sizeof(t_loadmess),
      loadmess_setup, {{"(bang) Output the Message, (set) Replace It"}, {"(anything) Message When Loaded"}});
}

}  // namespace loom::rt
