// Message boxes: hold a list of messages separated by commas and send them when banged or
// when a message arrives, with $1..$9 taken from that message; lines after a semicolon go to
// named receivers. "set" replaces the contents, and so does any message arriving at the right
// inlet, without sending anything; "append" and "prepend" add to them.
#include "objects/builtins.h"
#include "objects/receivers.h"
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

// One message of the box: a leading symbol is its selector, a leading number makes an
// "int", "float" or "list". It leaves the outlet, or goes to the receivers of `receiver`.
void send_one(t_messagebox *x, t_symbol *receiver, std::vector<t_atom> &atoms) {
  if (atoms.empty()) return;
  long n = static_cast<long>(atoms.size());
  t_symbol *s = gensym("list");
  t_atom *args = atoms.data();
  if (atoms[0].a_type == A_SYM) {
    s = atoms[0].a_w.w_sym;
    args = atoms.data() + 1;
    --n;
  } else if (n == 1) {
    s = gensym(atoms[0].a_type == A_LONG ? "int" : "float");
  }
  if (receiver)
    send_to_name(receiver, s, n, args);
  else
    outlet_message(x->m_outlet, s, n, args);
}

// Commas separate messages; a semicolon starts a line "name message, message ..." whose
// messages go to the receivers of the name instead of the outlet, as in Max. The contents are
// copied first: what the box sends may come back and "set" it.
void message_output(t_messagebox *x, long argc, const t_atom *argv) {
  std::vector<t_atom> contents = *x->m_contents;
  std::vector<t_atom> one;
  t_symbol *receiver = nullptr;
  bool nameNext = false;
  auto is = [](const t_atom &a, t_symbol *s) { return a.a_type == A_SYM && a.a_w.w_sym == s; };
  for (size_t i = 0; i <= contents.size(); ++i) {
    bool end = i == contents.size();
    if (end || is(contents[i], comma_symbol()) || is(contents[i], semicolon_symbol())) {
      substitute_message_args(one, argc, argv);
      send_one(x, receiver, one);
      one.clear();
      if (!end && is(contents[i], semicolon_symbol())) nameNext = true;
      continue;
    }
    if (!nameNext) {
      one.push_back(contents[i]);
      continue;
    }
    nameNext = false;
    std::vector<t_atom> name{contents[i]};
    substitute_message_args(name, argc, argv);
    if (name[0].a_type == A_SYM) {
      receiver = name[0].a_w.w_sym;
    } else {
      object_error(&x->m_ob, "a line after \";\" needs a receiver name, not %s",
                   atoms_text(1, name.data()).c_str());
      return;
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

void message_append(t_messagebox *x, t_symbol *s, long argc, t_atom *argv) {
  if (!set_from_right_inlet(x, s, argc, argv)) x->m_contents->insert(x->m_contents->end(), argv, argv + argc);
}

void message_prepend(t_messagebox *x, t_symbol *s, long argc, t_atom *argv) {
  if (!set_from_right_inlet(x, s, argc, argv))
    x->m_contents->insert(x->m_contents->begin(), argv, argv + argc);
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
  class_addmethod(messageClass, LOOM_METHOD(message_append), "append", A_GIMME, 0);
  class_addmethod(messageClass, LOOM_METHOD(message_prepend), "prepend", A_GIMME, 0);
  class_addmethod(messageClass, LOOM_METHOD(message_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, messageClass);
}

}  // namespace loom::rt
