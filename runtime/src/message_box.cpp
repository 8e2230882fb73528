// Message boxes: hold a list of messages separated by commas and send them when banged or
// when a message arrives, with $1..$9 taken from that message. "set" replaces the contents.
#include "box_text.h"
#include "patcher_internal.h"

namespace loom::rt {
namespace {

struct t_messagebox {
  t_object m_ob;
  void *m_outlet;
  // Owned by the box: allocated in message_create and deleted in message_free. It is a pointer
  // because object_alloc hands back plain memory and runs no C++ constructors.
  std::vector<t_atom> *m_contents;
};

t_class *messageClass = nullptr;

void *message_create(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_messagebox *>(object_alloc(messageClass));
  if (!x) return nullptr;
  x->m_outlet = outlet_new(x, nullptr);
  x->m_contents = new std::vector<t_atom>(argv, argv + argc);
  return x;
}

void message_free(t_messagebox *x) { delete x->m_contents; }

void send_one(void *outlet, std::vector<t_atom> &atoms) {
  // Two commas in a row, or one at either end, leave an empty run, which sends nothing.
  if (atoms.empty()) return;
  long n = static_cast<long>(atoms.size());
  // A leading symbol becomes the selector and the rest its arguments, so "foo 1 2" goes out as foo
  // with 1 and 2.
  if (atoms[0].a_type == A_SYM) {
    outlet_message(outlet, atoms[0].a_w.w_sym, n - 1, atoms.data() + 1);
  } else if (n == 1) {
    // A lone number goes out under its own type's selector, not as a list of one.
    outlet_message(outlet, gensym(atoms[0].a_type == A_LONG ? "int" : "float"), 1, atoms.data());
  } else {
    outlet_list(outlet, gensym("list"), static_cast<short>(n), atoms.data());
  }
}

// The contents are copied first: what the box sends may come back and "set" it.
void message_output(t_messagebox *x, long argc, const t_atom *argv) {
  std::vector<t_atom> contents = *x->m_contents;
  std::vector<t_atom> one;
  // Runs one step past the last atom so the final message, which has no comma after it, is sent
  // too. With "1, 2 3" (four atoms), i = 1 sends the int 1 and i = 4 sends the list 2 3. The size
  // test comes first, so contents[4] is not read.
  for (size_t i = 0; i <= contents.size(); ++i) {
    if (i == contents.size() || (contents[i].a_type == A_SYM && contents[i].a_w.w_sym == comma_symbol())) {
      // Arguments go in after the split, so a comma symbol arriving as an argument does not start
      // a new message.
      substitute_message_args(one, argc, argv);
      send_one(x->m_outlet, one);
      one.clear();
    } else {
      one.push_back(contents[i]);
    }
  }
}

void message_bang(t_messagebox *x) { message_output(x, 0, nullptr); }

void message_int(t_messagebox *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  message_output(x, 1, &a);
}

void message_float(t_messagebox *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  message_output(x, 1, &a);
}

void message_list(t_messagebox *x, t_symbol *, long argc, t_atom *argv) { message_output(x, argc, argv); }

// Any other message counts its selector as $1.
void message_anything(t_messagebox *x, t_symbol *s, long argc, t_atom *argv) {
  // Slot 0 is kept for the selector: "foo 5" makes $1 foo and $2 5.
  std::vector<t_atom> args(1);
  atom_setsym(&args[0], s);
  args.insert(args.end(), argv, argv + argc);
  message_output(x, static_cast<long>(args.size()), args.data());
}

void message_set(t_messagebox *x, t_symbol *, long argc, t_atom *argv) {
  // Only stores; nothing is sent until the next bang or message.
  x->m_contents->assign(argv, argv + argc);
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
