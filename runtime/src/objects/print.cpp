// `print [name]`: writes each message to the log as "NAME: message", the way the Max window
// shows it: numbers and lists without a selector, other messages with theirs.
#include "objects/builtins.h"
#include "patcher/box_text.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

struct t_print {
  t_object p_ob;
  t_symbol *p_name;
};

t_class *printClass = nullptr;

// Only the first argument names the box, and it is turned into text, so a number can serve as a
// name too. Without arguments the name is "print".
void *print_create(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_print *>(object_alloc(printClass));
  if (!x) return nullptr;
  x->p_name = argc > 0 ? gensym(atoms_text(1, argv).c_str()) : gensym("print");
  return x;
}

// The message goes in through "%s" rather than as the format itself, so a percent sign in it is
// printed as it stands.
void print_line(t_print *x, const std::string &text) { post("%s: %s", x->p_name->s_name, text.c_str()); }

void print_bang(t_print *x) { print_line(x, "bang"); }

// Wraps the number in an atom so that it is written by the same formatter as a list's elements.
void print_int(t_print *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  print_line(x, atoms_text(1, &a));
}

void print_float(t_print *x, double f) { print_line(x, format_float(f)); }

void print_list(t_print *x, t_symbol *, long argc, t_atom *argv) { print_line(x, atoms_text(argc, argv)); }

// Unlike print_list, which drops its selector, this passes it on to be part of the text.
void print_anything(t_print *x, t_symbol *s, long argc, t_atom *argv) {
  print_line(x, message_text(s, argc, argv));
}

}  // namespace

void register_print_class() {
  // print_create allocates from this pointer, so it must be set before a box can be made.
  printClass = class_new("print", LOOM_METHOD(print_create), nullptr, sizeof(t_print), nullptr, A_GIMME, 0);
  class_addmethod(printClass, LOOM_METHOD(print_bang), "bang", 0);
  class_addmethod(printClass, LOOM_METHOD(print_int), "int", A_LONG, 0);
  class_addmethod(printClass, LOOM_METHOD(print_float), "float", A_FLOAT, 0);
  class_addmethod(printClass, LOOM_METHOD(print_list), "list", A_GIMME, 0);
  class_addmethod(printClass, LOOM_METHOD(print_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, printClass);
}

}  // namespace loom::rt
