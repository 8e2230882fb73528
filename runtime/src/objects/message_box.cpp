// Message boxes: hold a list of messages separated by commas and send them when banged or
// when a message arrives, with $1..$9 taken from that message. "set" replaces the contents,
// and so does any message arriving at the right inlet, without sending anything.
#include "objects/builtins.h"
#include "patcher/box_text.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

struct t_messagebox {
  t_object m_ob;
  void *m_outlet;
  void *m_right;  // proxy of the right inlet
  long m_inlet;
  std::vector<t_atom> *m_contents;
};

t_class *messageClass = nullptr;

void *message_create(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_messagebox *>(object_alloc(messageClass));
  if (!x) return nullptr;
  x->m_outlet = outlet_new(x, nullptr);
  x->m_right = proxy_new(x, 1, &x->m_inlet);
  x->m_contents = new std::vector<t_atom>(argv, argv + argc);
  return x;
}

void message_free(t_messagebox *x) {
  object_free(x->m_right);
  delete x->m_contents;
}

// A message at the right inlet becomes the contents as it reads: "list", "int" and "float"
// without their selector, any other message with it.
bool set_from_right_inlet(t_messagebox *x, t_symbol *s, long argc, const t_atom *argv) {
  if (proxy_getinlet(&x->m_ob) != 1) return false;
  x->m_contents->clear();
  if (s != gensym("list") && s != gensym("int") && s != gensym("float")) {
    t_atom selector;
    atom_setsym(&selector, s);
    x->m_contents->push_back(selector);
  }
  x->m_contents->insert(x->m_contents->end(), argv, argv + argc);
  return true;
}

void send_one(void *outlet, std::vector<t_atom> &atoms) {
  if (atoms.empty()) return;
  long n = static_cast<long>(atoms.size());
  if (atoms[0].a_type == A_SYM) {
    outlet_message(outlet, atoms[0].a_w.w_sym, n - 1, atoms.data() + 1);
  } else if (n == 1) {
    outlet_message(outlet, gensym(atoms[0].a_type == A_LONG ? "int" : "float"), 1, atoms.data());
  } else {
    outlet_list(outlet, gensym("list"), static_cast<short>(n), atoms.data());
  }
}

// The contents are copied first: what the box sends may come back and "set" it.
void message_output(t_messagebox *x, long argc, const t_atom *argv) {
  std::vector<t_atom> contents = *x->m_contents;
  std::vector<t_atom> one;
  for (size_t i = 0; i <= contents.size(); ++i) {
    if (i == contents.size() || (contents[i].a_type == A_SYM && contents[i].a_w.w_sym == comma_symbol())) {
      substitute_message_args(one, argc, argv);
      send_one(x->m_outlet, one);
      one.clear();
    } else {
      one.push_back(contents[i]);
    }
  }
}

void message_bang(t_messagebox *x) {
  if (!set_from_right_inlet(x, gensym("bang"), 0, nullptr)) message_output(x, 0, nullptr);
}

void message_int(t_messagebox *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  if (!set_from_right_inlet(x, gensym("int"), 1, &a)) message_output(x, 1, &a);
}

void message_float(t_messagebox *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  if (!set_from_right_inlet(x, gensym("float"), 1, &a)) message_output(x, 1, &a);
}

void message_list(t_messagebox *x, t_symbol *s, long argc, t_atom *argv) {
  if (!set_from_right_inlet(x, s, argc, argv)) message_output(x, argc, argv);
}

// Any other message counts its selector as $1.
void message_anything(t_messagebox *x, t_symbol *s, long argc, t_atom *argv) {
  if (set_from_right_inlet(x, s, argc, argv)) return;
  std::vector<t_atom> args(1);
  atom_setsym(&args[0], s);
  args.insert(args.end(), argv, argv + argc);
  message_output(x, static_cast<long>(args.size()), args.data());
}

void message_set(t_messagebox *x, t_symbol *s, long argc, t_atom *argv) {
  if (!set_from_right_inlet(x, s, argc, argv)) x->m_contents->assign(argv, argv + argc);
}

}  // namespace

void register_message_box_class() {
  messageClass = class_new("message", LOOM_METHOD(message_create), LOOM_METHOD(message_free),
                           sizeof(t_messagebox), nullptr, A_GIMME, 0);
  class_addmethod(messageClass, LOOM_METHOD(message_bang), "bang", 0);
  class_addmethod(messageClass, LOOM_METHOD(message_int), "int", A_LONG, 0);
  class_addmethod(messageClass, LOOM_METHOD(message_float), "float", A_FLOAT, 0);
  class_addmethod(messageClass, LOOM_METHOD(message_list), "list", A_GIMME, 0);
  class_addmethod(messageClass, LOOM_METHOD(message_set), "set", A_GIMME, 0);
  class_addmethod(messageClass, LOOM_METHOD(message_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, messageClass);
}

}  // namespace loom::rt
