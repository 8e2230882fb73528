// `tosymbol` and `fromsymbol`, one frame. `tosymbol` makes one symbol of a whole message's
// text ("foo 1 2", a number's digits) and sends it as "symbol ..."; `fromsymbol` reads a
// symbol's text back into a message, as a box would read it ("symbol 1 2" gives the list
// 1 2), and passes other messages on unchanged.
#include <cstring>

#include "objects/control.h"

namespace loom::rt {
namespace {

struct t_tosymbol {
  t_object t_ob;
  long t_from;
  void *t_out;
};

void *tosymbol_create(t_symbol *classname, long, t_atom *) {
  auto *x = static_cast<t_tosymbol *>(control_alloc(classname));
  if (!x) return nullptr;
  x->t_from = std::strcmp(classname->s_name, "fromsymbol") == 0;
  x->t_out = outlet_new(x, nullptr);
  return x;
}

void tosymbol_anything(t_tosymbol *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->t_from) {
    std::vector<t_atom> atoms;
    std::string why;
    if (s != gensym("symbol") || argc < 1 || argv[0].a_type != A_SYM) {
      outlet_message(x->t_out, s, argc, argv);
    } else if (parse_atoms(argv[0].a_w.w_sym->s_name, atoms, &why)) {
      outlet_atoms(x->t_out, atoms);
    } else {
      object_error(&x->t_ob, "cannot read \"%s\": %s", argv[0].a_w.w_sym->s_name, why.c_str());
    }
    return;
  }
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  t_atom text = sym_atom(gensym(atoms_text(static_cast<long>(atoms.size()), atoms.data()).c_str()));
  outlet_anything(x->t_out, gensym("symbol"), 1, &text);
}

void tosymbol_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(tosymbol_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_tosymbol_classes() {
  register_control_class({"tosymbol", "fromsymbol"}, LOOM_METHOD(tosymbol_create), nullptr,
                         sizeof(t_tosymbol), tosymbol_setup,
                         {{"(anything) Input"}, {"(anything) Converted Output"}});
}

}  // namespace loom::rt
