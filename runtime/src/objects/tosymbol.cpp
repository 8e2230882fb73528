// `tosymbol` and `fromsymbol`, one frame. `tosymbol` makes one symbol of a whole message's
// text ("foo 1 2", a number's digits) and sends it as "symbol ..."; `fromsymbol` reads a
// symbol's text back into a message, as a box would read it ("symbol 1 2" gives the list
// 1 2), and passes other messages on unchanged. "@separator" (or the "separator" message)
// names the text between the elements: tosymbol joins with it instead of a space, fromsymbol
// cuts at it as well as at white space ("a-1" with "-" gives a 1).
#include <cstring>

#include "objects/control.h"
#include "objects/creation_args.h"

namespace loom::rt {
namespace {

struct t_tosymbol {
  t_object t_ob;
  long t_from;
  void *t_out;
  t_symbol *t_separator;  // null: a space, as a box's text has
};

void tosymbol_separator(t_tosymbol *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) {
    x->t_separator = nullptr;
  } else if (argv[0].a_type == A_SYM) {
    x->t_separator = argv[0].a_w.w_sym->s_name[0] ? argv[0].a_w.w_sym : nullptr;
  } else {
    x->t_separator = gensym(atoms_text(1, argv).c_str());
  }
}

void *tosymbol_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_tosymbol *>(control_alloc(classname));
  if (!x) return nullptr;
  x->t_from = std::strcmp(classname->s_name, "fromsymbol") == 0;
  x->t_out = outlet_new(x, nullptr);
  CreationArgs args(argc, argv);
  if (const std::vector<t_atom> *separator = args.find("separator"))
    tosymbol_separator(x, nullptr, static_cast<long>(separator->size()),
                       const_cast<t_atom *>(separator->data()));
  return x;
}

// The text with every separator made a space, so that it reads as a box's text does.
std::string spaced(const char *text, const char *separator) {
  std::string out = text;
  size_t width = std::strlen(separator);
  for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator, at + 1))
    out.replace(at, width, " ");
  return out;
}

std::string joined(const std::vector<t_atom> &atoms, const char *separator) {
  std::string out;
  for (size_t i = 0; i < atoms.size(); ++i) out += (i ? separator : "") + atoms_text(1, &atoms[i]);
  return out;
}

void tosymbol_anything(t_tosymbol *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->t_from) {
    std::vector<t_atom> atoms;
    std::string why;
    if (s != gensym("symbol") || argc < 1 || argv[0].a_type != A_SYM) {
      outlet_message(x->t_out, s, argc, argv);
    } else if (parse_atoms(x->t_separator ? spaced(argv[0].a_w.w_sym->s_name, x->t_separator->s_name)
                                          : std::string(argv[0].a_w.w_sym->s_name),
                           atoms, &why)) {
      outlet_atoms(x->t_out, atoms);
    } else {
      object_error(&x->t_ob, "cannot read \"%s\": %s", argv[0].a_w.w_sym->s_name, why.c_str());
    }
    return;
  }
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  t_atom text =
      sym_atom(gensym(x->t_separator ? joined(atoms, x->t_separator->s_name).c_str()
                                     : atoms_text(static_cast<long>(atoms.size()), atoms.data()).c_str()));
  outlet_anything(x->t_out, gensym("symbol"), 1, &text);
}

void tosymbol_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(tosymbol_separator), "separator", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(tosymbol_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_tosymbol_classes() {
  register_control_class({"tosymbol", "fromsymbol"}, LOOM_METHOD(tosymbol_create), nullptr,
                         sizeof(t_tosymbol), tosymbol_setup,
                         {{"(anything) Input"}, {"(anything) Converted Output"}});
}

}  // namespace loom::rt
