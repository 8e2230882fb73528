// A recursive-descent parser for Max's expression language and its evaluator. Max types each
// operation (int arithmetic unless a float takes part) and reads ^ as exclusive or, which is
// why this is not an off-the-shelf double-only expression library such as muParser.
#include "objects/expr_parser.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "objects/control.h"
#include "objects/table_rows.h"

namespace loom::rt {

namespace {

// Int results are built here, so arithmetic can run in long long and be cut down only at the end:
// 2147483647 + 1 is 2147483648 in 64 bits and comes out as -2147483648. A result stored straight
// into `i` would skip that wrap.
ExprValue int_value(long long n) {
  ExprValue v;
  v.i = static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(n)));  // wraps to 32 bits
  return v;
}

ExprValue float_value(double f) {
  ExprValue v;
  v.isFloat = true;
  v.f = f;
  return v;
}

// Reads a value as an int whichever type it has. A float goes through `loom_float_to_long` and is
// not yet wrapped to 32 bits; that happens when the result passes through `int_value`.
long long as_int(const ExprValue &v) { return v.isFloat ? loom_float_to_long(v.f) : v.i; }

// A count that may outgrow an int (a table's sum, a factorial): an int while it fits, a float beyond.
ExprValue int_while_it_fits(double n) {
  // 12! is 479001600 and stays an int, while 13! is 6227020800 and becomes a float instead of
  // wrapping. NaN fails both comparisons, so it also takes the float branch.
  return n >= INT32_MIN && n <= INT32_MAX ? int_value(static_cast<long long>(n)) : float_value(n);
}

using Problems = std::vector<std::string>;

// How a call is evaluated: a float of floats, a function with types of its own, the lazy
// if(), a draw from the random source, or a function over a table's row.
enum class Form { Real1, Real2, Typed, If, Random, Table };

// One callable function. `form` says which pointer is set: Real1, Real2 and Typed each fill their
// own, while If, Random and Table leave all three null because `eval` handles them itself. `arity`
// counts the arguments as written, a table's name included.
struct FunctionInfo {
  const char *name;
  int arity;
  Form form;
  double (*real1)(double) = nullptr;
  double (*real2)(double, double) = nullptr;
  ExprValue (*typed)(const ExprValue *, Problems *) = nullptr;
};

FunctionInfo real1(const char *name, double (*f)(double)) { return {name, 1, Form::Real1, f}; }
FunctionInfo real2(const char *name, double (*f)(double, double)) {
  return {name, 2, Form::Real2, nullptr, f};
}
FunctionInfo typed(const char *name, int arity, ExprValue (*f)(const ExprValue *, Problems *)) {
  return {name, arity, Form::Typed, nullptr, nullptr, f};
}

// The loop stops once the product is infinite, which happens at 171!, so a huge argument costs no
// more than a small one. 0 and 1 never enter the loop and give 1.
ExprValue factorial(const ExprValue *v, Problems *problems) {
  long long n = as_int(v[0]);
  if (n < 0) {
    if (problems) problems->push_back("fact of a negative number gives 0");
    return int_value(0);
  }
  double product = 1;
  for (long long k = 2; k <= n && std::isfinite(product); ++k) product *= double(k);
  return int_while_it_fits(product);
}

// Built on the first call and never changed afterwards, which matters because call nodes keep
// plain pointers to its elements. Names are matched with their case: `sum` takes a table alone,
// `Sum` a table and two indexes.
const std::vector<FunctionInfo> &functions() {
  static const std::vector<FunctionInfo> all = {
      typed("abs", 1,
            [](const ExprValue *v, Problems *) {
              return v[0].isFloat ? float_value(std::fabs(v[0].f)) : int_value(v[0].i < 0 ? -v[0].i : v[0].i);
            }),
      typed("min", 2,
            [](const ExprValue *v, Problems *) {
              // The comparison is made on doubles, but the result's type follows both operands:
              // min(2, 3.5) gives the float 2, not the int 2. On a tie the first argument is
              // taken.
              ExprValue r = v[0].real() <= v[1].real() ? v[0] : v[1];
              return v[0].isFloat || v[1].isFloat ? float_value(r.real()) : r;
            }),
      typed("max", 2,
            [](const ExprValue *v, Problems *) {
              ExprValue r = v[0].real() >= v[1].real() ? v[0] : v[1];
              return v[0].isFloat || v[1].isFloat ? float_value(r.real()) : r;
            }),
      typed("int", 1, [](const ExprValue *v, Problems *) { return int_value(as_int(v[0])); }),
      typed("float", 1, [](const ExprValue *v, Problems *) { return float_value(v[0].real()); }),
      typed("fact", 1, factorial),
      // modf is the fractional part, imodf the whole part as an int, both keeping the sign.
      typed("modf", 1,
            [](const ExprValue *v, Problems *) {
              double whole;
              return float_value(std::modf(v[0].real(), &whole));
            }),
      typed("imodf", 1,
            [](const ExprValue *v, Problems *) {
              return int_value(loom_float_to_long(std::trunc(v[0].real())));
            }),
      typed("isinf", 1, [](const ExprValue *v, Problems *) { return int_value(std::isinf(v[0].real())); }),
      typed("isnan", 1, [](const ExprValue *v, Problems *) { return int_value(std::isnan(v[0].real())); }),
      typed("finite", 1,
            [](const ExprValue *v, Problems *) { return int_value(std::isfinite(v[0].real())); }),
      typed("ldexp", 2,
            [](const ExprValue *v, Problems *) {
              return float_value(std::ldexp(v[0].real(), static_cast<int>(as_int(v[1]))));
            }),
      {"if", 3, Form::If},
      {"random", 2, Form::Random},
      {"size", 1, Form::Table},
      {"sum", 1, Form::Table},
      {"avg", 1, Form::Table},
      {"Sum", 3, Form::Table},
      {"Avg", 3, Form::Table},
      real1("rint", [](double x) { return std::nearbyint(x); }),
      real1("nearbyint", [](double x) { return std::nearbyint(x); }),
      real1("round", [](double x) { return std::round(x); }),
      real1("trunc", [](double x) { return std::trunc(x); }),
      real1("floor", [](double x) { return std::floor(x); }),
      real1("ceil", [](double x) { return std::ceil(x); }),
      real1("sqrt", [](double x) { return std::sqrt(x); }),
      real1("cbrt", [](double x) { return std::cbrt(x); }),
      real1("exp", [](double x) { return std::exp(x); }),
      real1("expm1", [](double x) { return std::expm1(x); }),
      real1("log", [](double x) { return std::log(x); }),
      real1("ln", [](double x) { return std::log(x); }),
      real1("log10", [](double x) { return std::log10(x); }),
      real1("log1p", [](double x) { return std::log1p(x); }),
      real1("erf", [](double x) { return std::erf(x); }),
      real1("erfc", [](double x) { return std::erfc(x); }),
      real1("sin", [](double x) { return std::sin(x); }),
      real1("cos", [](double x) { return std::cos(x); }),
      real1("tan", [](double x) { return std::tan(x); }),
      real1("asin", [](double x) { return std::asin(x); }),
      real1("acos", [](double x) { return std::acos(x); }),
      real1("atan", [](double x) { return std::atan(x); }),
      real1("sinh", [](double x) { return std::sinh(x); }),
      real1("cosh", [](double x) { return std::cosh(x); }),
      real1("tanh", [](double x) { return std::tanh(x); }),
      real1("asinh", [](double x) { return std::asinh(x); }),
      real1("acosh", [](double x) { return std::acosh(x); }),
      real1("atanh", [](double x) { return std::atanh(x); }),
      real2("pow", [](double x, double y) { return std::pow(x, y); }),
      real2("atan2", [](double x, double y) { return std::atan2(x, y); }),
      real2("copysign", [](double x, double y) { return std::copysign(x, y); }),
      // fmod and drem by 0 give 0 rather than NaN, as % by 0 does.
      real2("fmod", [](double x, double y) { return y == 0 ? 0 : std::fmod(x, y); }),
      real2("drem", [](double x, double y) { return y == 0 ? 0 : std::remainder(x, y); }),
  };
  return all;
}

// A linear search, run while parsing only; evaluation uses the pointer stored in the node. Null
// means that no function has this name.
const FunctionInfo *function_named(const std::string &name) {
  for (const FunctionInfo &f : functions())
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace

// A table an expression reads: by the name written in it, or by the name an inlet ($sN) holds.
struct TableRef {
  // One of the two is set: `name` for a table written as a word, or `inlet` (1 to 9) for $sN,
  // whose name is looked up at each evaluation. An `inlet` of 0 means that `name` counts.
  t_symbol *name = nullptr;
  int inlet = 0;
};

// A node of the parsed tree; `kind` decides which of the other fields have meaning. Nodes are
// shared as const once built, so evaluation keeps no state in them.
struct ExprNode {
  enum class Kind { Number, Inlet, TableRead, Unary, Binary, Call } kind;
  ExprValue number;  // Number
  int inlet = 0;     // Inlet: 1..9
  bool inletFloat = false;
  TableRef table;                                     // TableRead, and calls of table functions
  std::string op;                                     // Unary, Binary: the operator
  const FunctionInfo *call = nullptr;                 // Call
  std::vector<std::shared_ptr<const ExprNode>> args;  // a table function's table is in `table`
  int height = 1;                                     // the longest path down to a leaf, this node included
};

namespace {

using Node = std::shared_ptr<const ExprNode>;

// Parsing, evaluating and freeing the tree all recurse, so an expression nested deeper than
// this (in brackets, signs or a chain such as 1+1+...+1) is refused rather than allowed to
// exhaust the stack.
constexpr int kDeepestNesting = 256;

// The cast is needed because `std::isalnum` is undefined for a negative char, which a byte above
// 127 can be.
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads the text from left to right with `i_` as the cursor. `binary` climbs down the precedence
// levels to `unary` and `primary`, which call `binary` again for brackets, indexes and arguments.
// A null node means failure and is handed straight up; the reason is kept in `error_`. Inlet use
// and random draws are written into the caller's variables as they are met.
class Parser {
 public:
  Parser(const std::string &text, std::vector<ExprInlet> &inlets, bool &draws)
      : s_(text), inlets_(inlets), draws_(draws) {}

  Node parse_all(std::string *why) {
    Node n = binary(0);
    skip();
    // A complete expression may still be followed by text no rule consumed, as the second 2 in "1
    // 2". The null check keeps a real parse failure from being joined by this one.
    if (n && i_ < s_.size()) fail("unexpected \"" + s_.substr(i_, 1) + "\"");
    if (!error_.empty()) {
      // Positions are told from 1: "1+" fails with the cursor at 2, just past the end, and is
      // reported at character 3.
      if (why) *why = error_ + " at character " + std::to_string(errorAt_ + 1);
      return nullptr;
    }
    return n;
  }

 private:
  const std::string &s_;
  size_t i_ = 0;
  std::vector<ExprInlet> &inlets_;
  bool &draws_;
  std::string error_;
  size_t errorAt_ = 0;
  int nesting_ = 0;

  Node fail(const std::string &what) {
    // The first failure wins, since later ones only follow from it. The position is the cursor's,
    // so callers that want to point at the start of a word or inlet set `i_` back before calling.
    if (error_.empty()) {
      error_ = what;
      errorAt_ = i_;
    }
    return nullptr;
  }

  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }

  // Consumes `op` if it comes next. Leading spaces are skipped even when it does not match, which
  // is harmless to the next attempt but means that `i_` may have moved after a false.
  bool take(const char *op) {
    skip();
    size_t n = std::strlen(op);
    if (s_.compare(i_, n, op) != 0) return false;
    // "<" is not "<<" or "<=", "&" is not "&&", "|" is not "||", "!" is not "!=", "=" alone is no operator
    if (n == 1 && i_ + 1 < s_.size()) {
      char next = s_[i_ + 1];
      if ((op[0] == '<' && (next == '<' || next == '=')) || (op[0] == '>' && (next == '>' || next == '=')) ||
          (op[0] == '&' && next == '&') || (op[0] == '|' && next == '|') || (op[0] == '!' && next == '='))
        return false;
    }
    i_ += n;
    return true;
  }

  // Binary operators by precedence, lowest first.
  static const std::vector<std::vector<const char *>> &levels() {
    static const std::vector<std::vector<const char *>> l = {
        {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    return l;
  }

  // Parses one precedence level. The right side is read one level higher, so an operator of the
  // same level returns to this loop and groups to the left: 10-3-2 becomes (10-3)-2, giving 5.
  // Past the last level only signs and primaries remain.
  Node binary(size_t level) {
    if (level == levels().size()) return unary();
    Node left = binary(level + 1);
    while (left) {
      const char *matched = nullptr;
      for (const char *op : levels()[level])
        if (take(op)) {
          matched = op;
          break;
        }
      if (!matched) break;
      Node right = binary(level + 1);
      if (!right) return nullptr;
      auto n = std::make_shared<ExprNode>();
      n->kind = ExprNode::Kind::Binary;
      n->op = matched;
      n->args = {left, right};
      n->height = 1 + std::max(left->height, right->height);
      // A chain such as 1+1+1 adds height without adding nesting, so `unary` cannot catch it. With
      // plain numbers, 256 operands reach height 256 and pass; one more is refused.
      if (n->height > kDeepestNesting) return too_deep();
      left = n;
    }
    return left;
  }

  // Every nesting (a bracket, a sign, a function's arguments) passes through here once.
  Node unary() {
    // `nesting_` counts the calls open at this moment, not those made so far, so it bounds the
    // parser's own recursion. The limit is tested before going deeper, and the count is restored
    // on failure too because failures are ordinary returns.
    if (nesting_ >= kDeepestNesting) return too_deep();
    ++nesting_;
    Node n = signed_primary();
    --nesting_;
    return n;
  }

  Node signed_primary() {
    for (const char *op : {"-", "!", "~", "+"}) {
      if (!take(op)) continue;
      // The operand is read by `unary`, so signs can be stacked and bind tighter than any binary
      // operator: -2+3 is (-2)+3. A sign stays a node of its own; "-5" is a minus applied to 5.
      Node operand = unary();
      if (!operand) return nullptr;
      auto n = std::make_shared<ExprNode>();
      n->kind = ExprNode::Kind::Unary;
      n->op = op;
      n->args = {operand};
      n->height = 1 + operand->height;
      return n;
    }
    return primary();
  }

  Node too_deep() { return fail("the expression nests deeper than " + std::to_string(kDeepestNesting)); }

  Node primary() {
    skip();
    if (i_ >= s_.size()) return fail("the expression ends too soon");
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      // Brackets start again at the lowest precedence and yield the inner node itself, so they
      // count towards nesting but not towards the tree's height.
      Node inner = binary(0);
      if (inner && !take(")")) return fail("a \"(\" is not closed");
      return inner;
    }
    if (c == '$') return inlet();
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return named();
    return fail("unexpected \"" + std::string(1, c) + "\"");
  }

  // Records how inlet n is read; an inlet is either a number or a table's name, not both.
  bool use_inlet(int n, ExprInlet how) {
    // Growing only as far as needed leaves the size at the highest inlet number used: $f3 alone
    // gives three entries, the first two Unused. The box takes its number of inlets from this
    // size.
    if (inlets_.size() < static_cast<size_t>(n)) inlets_.resize(n, ExprInlet::Unused);
    // Taken after the resize, which may move the elements and would leave an earlier reference
    // dangling.
    ExprInlet &known = inlets_[n - 1];
    if (known != ExprInlet::Unused && known != how) {
      fail("inlet " + std::to_string(n) + " is read both as a number and as a table's name");
      return false;
    }
    known = how;
    return true;
  }

  // "$" and its type letter and inlet number; 0 (with the failure set) when malformed.
  int inlet_number(char *type) {
    // Expects the cursor on the "$". The letter may be in either case. One digit is read, so in
    // "$i12" the inlet is 1 and the 2 is left over for the caller to reject.
    ++i_;
    if (i_ >= s_.size()) {
      fail("$ without a type and number");
      return 0;
    }
    *type = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i_])));
    if (*type != 'i' && *type != 'f' && *type != 's') {
      fail("$ needs i, f or s");
      return 0;
    }
    ++i_;
    if (i_ >= s_.size() || s_[i_] < '1' || s_[i_] > '9') {
      fail("an inlet is numbered 1 to 9");
      return 0;
    }
    return s_[i_++] - '0';
  }

  Node inlet() {
    size_t start = i_;
    char type = 0;
    int number = inlet_number(&type);
    if (!number) return nullptr;
    if (type == 's') {
      // Goes back to the "$" so that `table_ref` reads the whole reference again and records the
      // inlet as a name.
      i_ = start;
      TableRef table;
      if (!table_ref(&table)) return nullptr;
      if (!take("[")) {
        i_ = start;
        return fail("$s" + std::to_string(number) + " names a table: read it as $s" + std::to_string(number) +
                    "[index]");
      }
      return table_read(table);
    }
    // $i and $f are the same use of an inlet, so $i1+$f1 is accepted; `inletFloat` only chooses
    // how the stored number is converted when it is read.
    if (!use_inlet(number, ExprInlet::Number)) return nullptr;
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Kind::Inlet;
    n->inlet = number;
    n->inletFloat = type == 'f';
    return n;
  }

  Node number() {
    const char *begin = s_.c_str() + i_;
    char *end = nullptr;
    double f = std::strtod(begin, &end);
    std::string token(begin, static_cast<size_t>(end - begin));
    if (token.empty()) return fail("a number was expected");
    i_ += token.size();
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Kind::Number;
    // Hex is recognised first because "e" is a digit there: 0x1E is the int 30, while 1e5 is a
    // float. Size counts too: 2147483647 is an int, 2147483648 a float.
    bool hex = token.size() > 1 && (token[1] == 'x' || token[1] == 'X');
    bool integral = (hex || token.find_first_of(".eE") == std::string::npos) && f <= INT32_MAX;
    n->number = integral ? int_value(static_cast<long long>(f)) : float_value(f);
    return n;
  }

  // A word starts with a letter or "_"; a number is never a table's name.
  std::string name() {
    size_t start = i_;
    if (i_ >= s_.size() || !(std::isalpha(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) return "";
    while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
    return s_.substr(start, i_ - start);
  }

  // A table's name as a table function's argument or before "[": a word or $sN.
  bool table_ref(TableRef *table) {
    skip();
    if (i_ < s_.size() && s_[i_] == '$') {
      size_t start = i_;
      char type = 0;
      int number = inlet_number(&type);
      if (!number) return false;
      if (type != 's') {
        i_ = start;
        fail("a table is named by a word or by $s1 to $s9");
        return false;
      }
      table->inlet = number;
      // A failure here has already been told by `use_inlet`, so it is passed on without another
      // message.
      return use_inlet(number, ExprInlet::Name);
    }
    std::string word = name();
    if (word.empty()) {
      fail("a table's name was expected");
      return false;
    }
    table->name = gensym(word.c_str());
    return true;
  }

  // After "NAME[": the index, then "]".
  Node table_read(const TableRef &table) {
    // The index is a full expression, so table reads can be nested, as in a[b[$i1]].
    Node index = binary(0);
    if (!index) return nullptr;
    if (!take("]")) return fail("a \"[\" is not closed");
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Kind::TableRead;
    n->table = table;
    n->args = {index};
    n->height = 1 + index->height;
    if (n->height > kDeepestNesting) return too_deep();
    return n;
  }

  // A word: a table read (NAME[index]) or a function call (NAME(args)).
  Node named() {
    size_t start = i_;
    std::string word = name();
    // The bracket is tried before the function lookup, so a table may share a function's name:
    // sin[3] reads a table, sin(3) calls the function.
    if (take("[")) {
      TableRef table;
      table.name = gensym(word.c_str());
      return table_read(table);
    }
    const FunctionInfo *f = function_named(word);
    if (!f) {
      i_ = start;
      return fail("no function \"" + word + "\"");
    }
    if (!take("(")) return fail(word + " needs \"(\"");
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Kind::Call;
    n->call = f;
    // Set as soon as random is seen, even in a branch of if() that may never be evaluated, so that
    // the caller can have a source ready.
    draws_ = draws_ || f->form == Form::Random;
    std::string arguments =
        word + " takes " + std::to_string(f->arity) + " argument" + (f->arity > 1 ? "s" : "");
    // A table function's first argument goes into `table`, not `args`: Sum(t, 2, 5) leaves two
    // entries in `args` and sum(t) none. `table_function` tells the two cases apart by that count.
    for (int k = 0; k < f->arity; ++k) {
      if (k > 0 && !take(",")) return fail(arguments);
      if (k == 0 && f->form == Form::Table) {
        if (!table_ref(&n->table)) return nullptr;
        continue;
      }
      Node a = binary(0);
      if (!a) return nullptr;
      n->height = std::max(n->height, 1 + a->height);
      if (n->height > kDeepestNesting) return too_deep();
      n->args.push_back(a);
    }
    // The same message serves too few and too many arguments: a missing comma or an extra one both
    // show up as the wrong character here or in the loop.
    if (!take(")")) return fail(arguments);
    return n;
  }
};

// What one evaluation needs, passed down the tree. `in` is a reference, so this must not outlive
// the call. `random` may be null, and a null `problems` drops the messages.
struct Evaluation {
  const ExprInputs &in;
  ControlRandom *random;
  Problems *problems;

  void problem(const std::string &what) const {
    if (problems) problems->push_back(what);
  }
};

// Computes with floats as soon as one side is a float: 7/2 is 3, 7/2. is 3.5. Division and
// remainder by zero are answered first, with a 0 of the type the result would have had.
ExprValue arithmetic(const std::string &op, const ExprValue &a, const ExprValue &b, const Evaluation &ev) {
  bool divides = op == "/" || op == "%";
  if (divides && b.real() == 0) {
    ev.problem("division by zero gives 0");
    return a.isFloat || b.isFloat ? float_value(0) : int_value(0);
  }
  if (a.isFloat || b.isFloat) {
    double x = a.real(), y = b.real();
    if (op == "+") return float_value(x + y);
    if (op == "-") return float_value(x - y);
    if (op == "*") return float_value(x * y);
    if (op == "/") return float_value(x / y);
    return float_value(std::fmod(x, y));
  }
  // Both sides hold 32-bit ints here, so sums, products and even -2147483648 / -1 fit in 64 bits
  // before `int_value` wraps them. Division truncates towards zero, and the remainder takes the
  // left side's sign: -7 % 3 is -1.
  long long x = a.i, y = b.i;
  if (op == "+") return int_value(x + y);
  if (op == "-") return int_value(x - y);
  if (op == "*") return int_value(x * y);
  if (op == "/") return int_value(x / y);
  return int_value(x % y);
}

ExprValue compare(const std::string &op, const ExprValue &a, const ExprValue &b) {
  // A 32-bit int is exact as a double, so comparing ints this way loses nothing. With NaN on
  // either side, != gives 1 and the others 0.
  double x = a.real(), y = b.real();
  bool r = op == "=="   ? x == y
           : op == "!=" ? x != y
           : op == "<"  ? x < y
           : op == ">"  ? x > y
           : op == "<=" ? x <= y
                        : x >= y;
  return int_value(r);
}

ExprValue bits(const std::string &op, const ExprValue &a, const ExprValue &b) {
  long long x = as_int(a), y = as_int(b);
  // The left shift is done unsigned so that a bit may move into the sign position: 1 << 31 is
  // 2147483648 here and wraps to -2147483648.
  auto u = static_cast<uint32_t>(x);
  if (op == "&") return int_value(x & y);
  if (op == "|") return int_value(x | y);
  if (op == "^") return int_value(x ^ y);
  // Shifts by a negative count or by 32 or more give 0 (or -1 right-shifting a negative
  // number), never an undefined shift.
  if (op == "<<") return int_value(y < 0 || y > 31 ? 0 : static_cast<long long>(u << y));
  return int_value(y < 0 ? 0 : y > 31 ? (x < 0 ? -1 : 0) : (x >> y));
}

// random(a, b): an int from a to b-1 when both are ints, otherwise a float from a up to b;
// a when b is not above a (an empty range), and a, told, when the range is not finite.
ExprValue draw(const ExprValue &a, const ExprValue &b, const Evaluation &ev) {
  bool floats = a.isFloat || b.isFloat;
  ExprValue low = floats ? float_value(a.real()) : a;
  // Written as a negated "greater" so that a NaN bound also ends here. Without a random source the
  // low end is returned as well.
  if (!(b.real() > a.real()) || !ev.random) return low;
  // Tests the difference rather than each bound, which also catches two finite bounds so far apart
  // that their distance overflows.
  if (!std::isfinite(b.real() - a.real())) {
    ev.problem("random needs a finite range, so it gives its low end");
    return low;
  }
  double u = ev.random->unit();
  if (floats) return float_value(a.real() + u * (b.real() - a.real()));
  // For random(3, 7) a unit value of 0.6 gives floor(0.6 * 4) = 2, so the result is 5.
  return int_value(a.i + static_cast<long long>(std::floor(u * double(b.i - a.i))));
}

// The row a table reference names now, or null (with the problem told).
std::shared_ptr<const TableRow> row_of(const TableRef &table, const Evaluation &ev) {
  t_symbol *name = table.name;
  if (table.inlet) {
    name = static_cast<size_t>(table.inlet) <= ev.in.names.size() ? ev.in.names[table.inlet - 1] : nullptr;
    if (!name) {
      ev.problem("$s" + std::to_string(table.inlet) + " has no table's name yet");
      return nullptr;
    }
  }
  std::shared_ptr<const TableRow> row = table_row_named(name);
  // An empty row is treated like a missing one, so callers holding a row can rely on a last index
  // of at least 0. The shared pointer they receive keeps the row alive while they read it.
  if (!row || row->empty()) ev.problem(std::string("no table named ") + name->s_name);
  return row && !row->empty() ? row : nullptr;
}

// An index into a row, clipped to it; a clipped index is told, as it is most likely a fault.
size_t clipped_index(const ExprValue &index, const TableRow &row, const TableRef &table,
                     const Evaluation &ev) {
  long long i = as_int(index);
  // Signed, so that a negative index compares correctly. In a row of 128 values, 200 reads at 127
  // and -1 at 0.
  long long last = static_cast<long long>(row.size()) - 1;
  if (i >= 0 && i <= last) return static_cast<size_t>(i);
  long long clipped = std::clamp(i, 0LL, last);
  // The inlet's name can be read without a check because `row_of` has already found it non-null
  // for the row passed in.
  std::string name = table.name ? table.name->s_name : ev.in.names[table.inlet - 1]->s_name;
  ev.problem("table " + name + ": index " + std::to_string(i) + " is outside 0 to " + std::to_string(last) +
             ", read at " + std::to_string(clipped));
  return static_cast<size_t>(clipped);
}

// Without a row each of these functions gives the int 0, the averages too. Otherwise the whole row
// is used unless two indexes were given.
ExprValue table_function(const ExprNode &n, const std::vector<ExprValue> &v, const Evaluation &ev) {
  std::shared_ptr<const TableRow> row = row_of(n.table, ev);
  if (!row) return int_value(0);
  std::string name = n.call->name;
  if (name == "size") return int_value(static_cast<long long>(row->size()));
  size_t from = 0, to = row->size() - 1;
  if (v.size() == 2) {
    from = clipped_index(v[0], *row, n.table, ev);
    to = clipped_index(v[1], *row, n.table, ev);
    if (from > to) std::swap(from, to);  // a range given backwards is the same range
  }
  double sum = 0;
  for (size_t k = from; k <= to; ++k) sum += double((*row)[k]);
  if (name == "sum" || name == "Sum") return int_while_it_fits(sum);
  // Both ends are included, hence the + 1: Avg(t, 5, 2) is swapped to 2 to 5 and divides by 4.
  return float_value(sum / double(to - from + 1));
}

ExprValue eval(const ExprNode &n, const Evaluation &ev) {
  switch (n.kind) {
    case ExprNode::Kind::Number:
      return n.number;
    case ExprNode::Kind::Inlet: {
      // An inlet beyond those supplied reads as 0.
      double v = static_cast<size_t>(n.inlet) <= ev.in.numbers.size() ? ev.in.numbers[n.inlet - 1] : 0;
      return n.inletFloat ? float_value(v) : int_value(loom_float_to_long(v));
    }
    case ExprNode::Kind::TableRead: {
      // The index is evaluated before the table is looked up, so its problems are told first and
      // its random draws happen even when there is no table.
      ExprValue index = eval(*n.args[0], ev);
      std::shared_ptr<const TableRow> row = row_of(n.table, ev);
      if (!row) return int_value(0);
      return int_value((*row)[clipped_index(index, *row, n.table, ev)]);
    }
    case ExprNode::Kind::Unary: {
      ExprValue a = eval(*n.args[0], ev);
      if (n.op == "-") return a.isFloat ? float_value(-a.f) : int_value(-a.i);
      if (n.op == "!") return int_value(a.real() == 0);
      if (n.op == "~") return int_value(~as_int(a));
      return a;
    }
    case ExprNode::Kind::Binary: {
      ExprValue a = eval(*n.args[0], ev);
      // && and || look at their right side only when it decides the result.
      if (n.op == "&&") return int_value(a.real() != 0 && eval(*n.args[1], ev).real() != 0);
      if (n.op == "||") return int_value(a.real() != 0 || eval(*n.args[1], ev).real() != 0);
      ExprValue b = eval(*n.args[1], ev);
      const std::string &op = n.op;
      if (op == "+" || op == "-" || op == "*" || op == "/" || op == "%") return arithmetic(op, a, b, ev);
      if (op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") return bits(op, a, b);
      return compare(op, a, b);
    }
    case ExprNode::Kind::Call: {
      const FunctionInfo &f = *n.call;
      // Handled before the arguments are collected, so only the chosen branch runs; the other one
      // draws no random numbers and tells no problems.
      if (f.form == Form::If) return eval(*n.args[eval(*n.args[0], ev).real() != 0 ? 1 : 2], ev);
      std::vector<ExprValue> v;
      // Arguments are evaluated from left to right, which fixes the order in which nested random()
      // calls draw.
      for (const Node &a : n.args) v.push_back(eval(*a, ev));
      switch (f.form) {
        case Form::Real1:
          return float_value(f.real1(v[0].real()));
        case Form::Real2:
          return float_value(f.real2(v[0].real(), v[1].real()));
        case Form::Typed:
          return f.typed(v.data(), ev.problems);
        case Form::Random:
          return draw(v[0], v[1], ev);
        default:
          return table_function(n, v, ev);
      }
    }
  }
  return int_value(0);
}

}  // namespace

bool Expression::parse(const std::string &text, std::string *why) {
  // Both are reset because the parser only adds to them, which lets an Expression be parsed again.
  // After a failure the root is null, but inlets met before the error may still be listed.
  inlets_.clear();
  draws_ = false;
  Parser parser(text, inlets_, draws_);
  root_ = parser.parse_all(why);
  return root_ != nullptr;
}

ExprValue Expression::evaluate(const ExprInputs &inputs, ControlRandom *random, Problems *problems) const {
  // An expression that was never parsed, or failed to parse, gives a default value and tells no
  // problem.
  return root_ ? eval(*root_, Evaluation{inputs, random, problems}) : ExprValue{};
}

}  // namespace loom::rt
