// `expr expression [; expression ...]`: Max's expressions over inlet values $i1..$i9 and
// $f1..$f9 and table names $s1..$s9 (see expr_parser.h), one outlet per expression, sent right
// to left. The left inlet is hot (a list fills the inlets from there); the others keep their
// value; a bang evaluates again. The box has as many inlets as the highest $ number asks for.
// Only an expr that calls random() draws a seed, so adding one leaves the others' sequences
// under `--seed` as they were.
#include "objects/control.h"
#include "objects/expr_parser.h"

namespace loom::rt {
namespace {

struct ExprState {
  std::vector<Expression> expressions;
  std::vector<void *> outlets;  // left to right
  std::vector<void *> proxies;
  std::vector<ExprInlet> reads;  // how the expressions read each inlet
  ExprInputs inputs;
  std::unique_ptr<ControlRandom> random;  // only for an expr that calls random()
};

// How all the expressions read the inlets; false (with the inlet in *clash) when one reads
// an inlet as a number and another as a table's name.
bool merge_reads(std::vector<ExprInlet> &all, const std::vector<ExprInlet> &one, size_t *clash) {
  if (all.size() < one.size()) all.resize(one.size(), ExprInlet::Unused);
  for (size_t k = 0; k < one.size(); ++k) {
    if (one[k] == ExprInlet::Unused) continue;
    if (all[k] != ExprInlet::Unused && all[k] != one[k]) {
      *clash = k + 1;
      return false;
    }
    all[k] = one[k];
  }
  return true;
}

struct t_expr {
  t_object e_ob;
  ExprState *e_state;
  long e_inlet;
};

// The box's atoms back as text. A float keeps a point, so "2." stays a float, not an int.
void expression_text(long argc, const t_atom *argv, std::vector<std::string> &parts) {
  std::string text;
  for (long i = 0; i < argc; ++i) {
    if (argv[i].a_type == A_SYM && argv[i].a_w.w_sym == semicolon_symbol()) {
      parts.push_back(text);
      text.clear();
      continue;
    }
    std::string word = atoms_text(1, argv + i);
    if (argv[i].a_type == A_FLOAT && word.find_first_of(".eEn") == std::string::npos) word += ".";
    text += (text.empty() ? "" : " ") + word;
  }
  parts.push_back(text);
}

void *expr_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_expr *>(control_alloc(classname));
  if (!x) return nullptr;
  x->e_state = new ExprState;
  ExprState &st = *x->e_state;
  std::vector<std::string> parts;
  expression_text(argc, argv, parts);
  bool draws = false;
  for (const std::string &part : parts) {
    Expression e;
    std::string why;
    size_t clash = 0;
    if (!e.parse(part, &why)) {
      object_error(&x->e_ob, "\"%s\": %s", part.c_str(), why.c_str());
      object_free(x);
      return nullptr;
    }
    if (!merge_reads(st.reads, e.inlets(), &clash)) {
      object_error(&x->e_ob, "inlet %zu is read both as a number and as a table's name", clash);
      object_free(x);
      return nullptr;
    }
    draws = draws || e.draws();
    st.expressions.push_back(std::move(e));
  }
  long inlets = std::max<long>(1, static_cast<long>(st.reads.size()));
  st.reads.resize(inlets, ExprInlet::Unused);
  st.inputs.numbers.assign(inlets, 0);
  st.inputs.names.assign(inlets, nullptr);
  if (draws) {
    st.random = std::make_unique<ControlRandom>();
    st.random->seed_from_system();
  }
  for (long i = inlets - 1; i >= 1; --i) st.proxies.push_back(proxy_new(x, i, &x->e_inlet));
  st.outlets.resize(st.expressions.size());
  for (long i = static_cast<long>(st.outlets.size()) - 1; i >= 0; --i) st.outlets[i] = outlet_new(x, nullptr);
  return x;
}

void expr_free(t_expr *x) {
  if (!x->e_state) return;
  for (void *p : x->e_state->proxies) object_free(p);
  delete x->e_state;
}

void expr_evaluate(t_expr *x) {
  ExprState &st = *x->e_state;
  // A copy, so a cord from an outlet back to an inlet changes only the next evaluation.
  ExprInputs inputs = st.inputs;
  for (long i = static_cast<long>(st.expressions.size()) - 1; i >= 0; --i) {
    std::vector<std::string> problems;
    ExprValue v = st.expressions[i].evaluate(inputs, st.random.get(), &problems);
    for (const std::string &p : problems) object_error(&x->e_ob, "%s", p.c_str());
    if (v.isFloat)
      outlet_float(st.outlets[i], v.f);
    else
      outlet_int(st.outlets[i], static_cast<t_atom_long>(v.i));
  }
}

void expr_list(t_expr *x, t_symbol *, long argc, t_atom *argv) {
  ExprState &st = *x->e_state;
  long inlet = proxy_getinlet(&x->e_ob);
  long count = std::min<long>(argc, static_cast<long>(st.reads.size()) - inlet);
  // Every atom is checked before any is stored, so a bad list changes nothing.
  for (long i = 0; i < count; ++i) {
    bool name = st.reads[inlet + i] == ExprInlet::Name;
    if (name ? argv[i].a_type != A_SYM : !is_number(argv[i])) {
      object_error(&x->e_ob, "inlet %ld takes %s, not %s", inlet + i + 1, name ? "a table's name" : "numbers",
                   atoms_text(1, argv + i).c_str());
      return;
    }
  }
  for (long i = 0; i < count; ++i) {
    if (st.reads[inlet + i] == ExprInlet::Name)
      st.inputs.names[inlet + i] = argv[i].a_w.w_sym;
    else
      st.inputs.numbers[inlet + i] = atom_getfloat(argv + i);
  }
  if (inlet == 0) expr_evaluate(x);
}

void expr_anything(t_expr *x, t_symbol *s, long argc, t_atom *argv) {
  std::vector<t_atom> atoms = message_atoms(s, argc, argv);
  expr_list(x, gensym("list"), static_cast<long>(atoms.size()), atoms.data());
}

void expr_bang(t_expr *x) {
  if (proxy_getinlet(&x->e_ob) == 0) expr_evaluate(x);
}

void expr_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(expr_bang), "bang", 0);
  add_numbers_as_list<t_expr, expr_list>(c);
  class_addmethod(c, LOOM_METHOD(expr_anything), "symbol", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(expr_anything), "anything", A_GIMME, 0);
}

}  // namespace

void register_expr_class() {
  register_control_class({"expr"}, LOOM_METHOD(expr_create), LOOM_METHOD(expr_free), sizeof(t_expr),
                         expr_setup,
                         {{"(int/float/symbol) Input {n}"}, {"(int/float) Result of Expression {n}"}});
}

}  // namespace loom::rt
