// `expr expression [; expression ...]`: Max's expressions over inlet values $i1..$i9 and
// $f1..$f9 (see expr_parser.h), one outlet per expression, sent right to left. The left
// inlet is hot (a list fills the inlets from there); the others keep their value; a bang
// evaluates again. The box has as many inlets as the highest $ number asks for.
#include "objects/control.h"
#include "objects/expr_parser.h"

namespace loom::rt {
namespace {

struct ExprState {
  std::vector<Expression> expressions;
  std::vector<void *> outlets;  // left to right
  std::vector<void *> proxies;
  std::vector<double> inlets;
};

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
  int inlets = 1;
  for (const std::string &part : parts) {
    Expression e;
    std::string why;
    if (!e.parse(part, &why)) {
      object_error(&x->e_ob, "\"%s\": %s", part.c_str(), why.c_str());
      object_free(x);
      return nullptr;
    }
    inlets = std::max(inlets, e.inletsUsed());
    st.expressions.push_back(std::move(e));
  }
  st.inlets.assign(inlets, 0);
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
  std::vector<double> inlets = st.inlets;
  for (long i = static_cast<long>(st.expressions.size()) - 1; i >= 0; --i) {
    std::vector<std::string> problems;
    ExprValue v = st.expressions[i].evaluate(inlets, &problems);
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
  for (long i = 0; i < argc && inlet + i < static_cast<long>(st.inlets.size()); ++i) {
    if (!is_number(argv[i])) {
      object_error(&x->e_ob, "inlet %ld takes numbers, not %s", inlet + i + 1,
                   atoms_text(1, argv + i).c_str());
      return;
    }
    st.inlets[inlet + i] = atom_getfloat(argv + i);
  }
  if (inlet == 0) expr_evaluate(x);
}

void expr_bang(t_expr *x) {
  if (proxy_getinlet(&x->e_ob) == 0) expr_evaluate(x);
}

void expr_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(expr_bang), "bang", 0);
  add_numbers_as_list<t_expr, expr_list>(c);
}

}  // namespace

void register_expr_class() {
  register_control_class({"expr"}, LOOM_METHOD(expr_create), LOOM_METHOD(expr_free), sizeof(t_expr),
                         expr_setup);
}

}  // namespace loom::rt
