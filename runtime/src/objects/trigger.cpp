// `t`/`trigger` b f i l s a, and literals: one outlet per argument, sent right to left, each
// converting the message to its type. Without arguments there are two int outlets. A number
// reaching an `s` outlet leaves as the symbol of its text; a symbol reaching `i` or `f` gives 0.
// Any other argument is a constant: a number, or a word sent as a message.
#include "objects/control.h"

namespace loom::rt {
namespace {

enum class Kind : char { Bang, Float, Int, List, Symbol, Anything, Literal };

struct TriggerOut {
  Kind kind;
  t_atom literal;
  void *outlet;
};

struct t_trigger {
  t_object t_ob;
  std::vector<TriggerOut> *t_outs;  // left to right
};

Kind kind_of(const t_atom &a) {
  if (a.a_type != A_SYM) return Kind::Literal;
  std::string s = a.a_w.w_sym->s_name;
  if (s == "b" || s == "bang") return Kind::Bang;
  if (s == "f" || s == "float") return Kind::Float;
  if (s == "i" || s == "int") return Kind::Int;
  if (s == "l" || s == "list") return Kind::List;
  if (s == "s" || s == "symbol") return Kind::Symbol;
  if (s == "a" || s == "anything") return Kind::Anything;
  return Kind::Literal;
}

void *trigger_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_trigger *>(control_alloc(classname));
  if (!x) return nullptr;
  x->t_outs = new std::vector<TriggerOut>;
  std::vector<t_atom> args(argv, argv + argc);
  if (args.empty()) args = {sym_atom(gensym("i")), sym_atom(gensym("i"))};
  for (const t_atom &a : args) x->t_outs->push_back({kind_of(a), a, nullptr});
  for (auto it = x->t_outs->rbegin(); it != x->t_outs->rend(); ++it) it->outlet = outlet_new(x, nullptr);
  return x;
}

void trigger_free(t_trigger *x) { delete x->t_outs; }

// `l` and `a` pass the message on as it came (a list stays a list, a number stays a number).
void trigger_out(const TriggerOut &o, t_symbol *s, long argc, t_atom *argv,
                 const std::vector<t_atom> &atoms) {
  const t_atom *first = atoms.empty() ? nullptr : &atoms[0];
  switch (o.kind) {
    case Kind::Bang:
      outlet_bang(o.outlet);
      break;
    case Kind::Float:
      outlet_float(o.outlet, first ? atom_getfloat(first) : 0.0);
      break;
    case Kind::Int:
      outlet_int(o.outlet, first ? atom_getlong(first) : 0);
      break;
    case Kind::List:
    case Kind::Anything:
      outlet_message(o.outlet, s, argc, argv);
      break;
    case Kind::Symbol: {
      t_symbol *sym = !first                   ? gensym("bang")
                      : first->a_type == A_SYM ? first->a_w.w_sym
                                               : gensym(atoms_text(1, first).c_str());
      t_atom a = sym_atom(sym);
      outlet_anything(o.outlet, gensym("symbol"), 1, &a);
      break;
    }
    case Kind::Literal:
      // A word is sent as a message of its own, so that `t b clear` clears a coll.
      if (o.literal.a_type == A_SYM)
        outlet_anything(o.outlet, o.literal.a_w.w_sym, 0, nullptr);
      else
        outlet_atom(o.outlet, o.literal);
      break;
  }
}

void trigger_anything(t_trigger *x, t_symbol *s, long argc, t_atom *argv) {
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  std::vector<TriggerOut> outs = *x->t_outs;
  for (auto it = outs.rbegin(); it != outs.rend(); ++it) trigger_out(*it, s, argc, argv, atoms);
}

void trigger_setup(t_class *c) { class_addmethod(c, LOOM_METHOD(trigger_anything), "anything", A_GIMME, 0); }

}  // namespace

void register_trigger_class() {
  register_control_class(
      {"t", "trigger"}, LOOM_METHOD(trigger_create), LOOM_METHOD(trigger_free), sizeof(t_trigger),
      trigger_setup,
      {{"(anything) Input, Sent Right to Left"}, {"(anything) Output {n}, Sent Right to Left"}});
}

}  // namespace loom::rt
