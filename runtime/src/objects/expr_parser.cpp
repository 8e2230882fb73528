// A recursive-descent parser for Max's expression language and its evaluator. Max's own
// types (int arithmetic unless a float takes part) are why this is not an off-the-shelf
// double-only expression library.
#include "objects/expr_parser.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace loom::rt {

// One node of the parsed tree. Nodes are held as shared pointers to const, so evaluation can't
// change them and inlet values have to be passed in from outside. Which fields count depends on
// kind; args holds one node for Unary, two for Binary and the function's arity for Call.
struct ExprNode {
  enum class Kind { Number, Inlet, Unary, Binary, Call } kind;
  ExprValue number;  // Number
  int inlet = 0;     // Inlet: 1..9
  bool inletFloat = false;
  std::string op;  // Unary, Binary: the operator; Call: the function
  std::vector<std::shared_ptr<const ExprNode>> args;
};

namespace {

using Node = std::shared_ptr<const ExprNode>;

// Int results are made here, so callers may compute in 64 bits and leave the wrap to this step:
// 2147483647 + 1 becomes -2147483648. The cast through uint32_t keeps the low 32 bits without a
// signed overflow.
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

// Drops the fraction toward zero, so -2.7 gives -2. NaN becomes 0 and large values stop at the
// 32-bit limits, 3e9 at 2147483647, because converting a double that the integer type can't hold
// is undefined.
long long truncated(const ExprValue &v) {
  if (!v.isFloat) return v.i;
  if (std::isnan(v.f)) return 0;
  return static_cast<long long>(std::clamp(v.f, double(INT32_MIN), double(INT32_MAX)));
}

struct FunctionInfo {
  const char *name;
  int arity;
};

// The parser accepts these names and takes the argument count from here. A new name also needs a
// branch in function(), whose last line treats whatever is left as atan2; "if" is the exception,
// handled in eval().
constexpr FunctionInfo kFunctions[] = {
    {"abs", 1},   {"min", 2},  {"max", 2},  {"int", 1},  {"float", 1}, {"rint", 1},  {"floor", 1},
    {"ceil", 1},  {"sqrt", 1}, {"exp", 1},  {"log", 1},  {"ln", 1},    {"log10", 1}, {"pow", 2},
    {"fmod", 2},  {"sin", 1},  {"cos", 1},  {"tan", 1},  {"asin", 1},  {"acos", 1},  {"atan", 1},
    {"atan2", 2}, {"sinh", 1}, {"cosh", 1}, {"tanh", 1}, {"if", 3},
};

// Reads the text once from left to right, one method per grammar rule, with i_ as the shared
// position. A null node means that fail() has recorded an error, so each rule just passes null up.
// The text and the inlet count are held by reference and must outlive the parser.
class Parser {
 public:
  Parser(const std::string &text, int &inletsUsed) : s_(text), inletsUsed_(inletsUsed) {}

  Node parse_all(std::string *why) {
    Node n = binary(0);
    skip();
    // A complete expression followed by more text is an error too: "1 2" parses the 1 and then
    // reports the "2". Without this test the rest would be dropped silently.
    if (n && i_ < s_.size()) fail("unexpected \"" + s_.substr(i_, 1) + "\"");
    if (!error_.empty()) {
      if (why) *why = error_ + " at character " + std::to_string(errorAt_ + 1);
      return nullptr;
    }
    return n;
  }

 private:
  const std::string &s_;
  size_t i_ = 0;
  int &inletsUsed_;
  std::string error_;
  size_t errorAt_ = 0;

  // The first error wins, since it lies closest to the cause. It returns null so that a rule can
  // report and give up in one statement.
  Node fail(const std::string &what) {
    if (error_.empty()) {
      error_ = what;
      errorAt_ = i_;
    }
    return nullptr;
  }

  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }

  // Skips spaces, then consumes op if it comes next. On false, i_ has moved past spaces at most,
  // so the caller can go on to try another operator at the same place.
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
    // The row number is the level that binary() works at; a row's operators share one precedence.
    // Adding or moving a row needs no change there, because unary() takes over at the size of the
    // table.
    static const std::vector<std::vector<const char *>> l = {
        {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    return l;
  }

  // Operands come from the next higher level, so in 1+2*3 the right side of "+" is already the
  // whole 2*3. The loop makes operators of one level group from the left: 8-3-2 becomes (8-3)-2,
  // which is 3, not 8-(3-2), which is 7.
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
      left = n;
    }
    return left;
  }

  // Calls itself for the operand, so signs can be stacked, as in "- -3" or "!!$i1". It sits below
  // the binary levels and thus binds tighter: -2*3 is (-2)*3. A leading minus is an operator here,
  // not a part of the number.
  Node unary() {
    for (const char *op : {"-", "!", "~", "+"}) {
      if (!take(op)) continue;
      Node operand = unary();
      if (!operand) return nullptr;
      auto n = std::make_shared<ExprNode>();
      n->kind = ExprNode::Kind::Unary;
      n->op = op;
      n->args = {operand};
      return n;
    }
    return primary();
  }

  // The first character alone decides the rule, so nothing is tried and undone. Parentheses
  // restart at the lowest level and add no node of their own; the shape of the tree keeps the
  // grouping.
  Node primary() {
    skip();
    if (i_ >= s_.size()) return fail("the expression ends too soon");
    char c = s_[i_];
    if (c == '(') {
      ++i_;
      Node inner = binary(0);
      if (inner && !take(")")) return fail("a \"(\" is not closed");
      return inner;
    }
    if (c == '$') return inlet();
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    if (std::isalpha(static_cast<unsigned char>(c))) return call();
    return fail("unexpected \"" + std::string(1, c) + "\"");
  }

  Node inlet() {
    ++i_;
    if (i_ >= s_.size()) return fail("$ without a type and number");
    char type = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i_])));
    if (type != 'i' && type != 'f')
      return fail(type == 's' ? "symbol inlets ($s) are not supported" : "$ needs i or f");
    ++i_;
    // A single digit is read. In "$i12" that is inlet 1, and the leftover "2" is then reported by
    // parse_all().
    if (i_ >= s_.size() || s_[i_] < '1' || s_[i_] > '9') return fail("an inlet is numbered 1 to 9");
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Kind::Inlet;
    n->inlet = s_[i_++] - '0';
    n->inletFloat = type == 'f';
    // Keeps the highest number, not how many differ: "$i3" alone makes it 3, and the box then gets
    // three inlets.
    inletsUsed_ = std::max(inletsUsed_, n->inlet);
    return n;
  }

  Node number() {
    const char *begin = s_.c_str() + i_;
    char *end = nullptr;
    // strtod decides where the number ends. A lone "." converts nothing, which leaves the token
    // empty and is reported below.
    double f = std::strtod(begin, &end);
    std::string token(begin, static_cast<size_t>(end - begin));
    if (token.empty()) return fail("a number was expected");
    i_ += token.size();
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Kind::Number;
    // The spelling sets the type: "5" is an int, "5." and "5e0" are floats. An integer too large
    // for 32 bits, such as 3000000000, becomes a float instead of wrapping.
    bool integral = token.find_first_of(".eE") == std::string::npos && f <= INT32_MAX;
    n->number = integral ? int_value(static_cast<long long>(f)) : float_value(f);
    return n;
  }

  Node call() {
    size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    std::string name = s_.substr(start, i_ - start);
    const FunctionInfo *f = nullptr;
    for (const FunctionInfo &info : kFunctions)
      if (name == info.name) f = &info;
    if (!f) {
      // Back to the start of the name, so that the error gives the position of the name and not of
      // what follows it.
      i_ = start;
      return fail("no function \"" + name + "\"");
    }
    if (!take("(")) return fail(name + " needs \"(\"");
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Kind::Call;
    n->op = name;
    // The arity decides how many commas must come: min(1) fails at the missing comma, min(1,2,3)
    // at the closing parenthesis, both with the same message.
    for (int k = 0; k < f->arity; ++k) {
      if (k > 0 && !take(",")) return fail(name + " takes " + std::to_string(f->arity) + " arguments");
      Node a = binary(0);
      if (!a) return nullptr;
      n->args.push_back(a);
    }
    if (!take(")")) return fail(name + " takes " + std::to_string(f->arity) + " arguments");
    return n;
  }
};

// One float operand makes the result a float: 7/2 is 3, 7/2. is 3.5.
ExprValue arithmetic(const std::string &op, const ExprValue &a, const ExprValue &b,
                     std::vector<std::string> *problems) {
  bool divides = op == "/" || op == "%";
  // Tested before the types part, because an integer division by zero is undefined. The 0 returned
  // still has the type that the division would have had.
  if (divides && b.real() == 0) {
    if (problems) problems->push_back("division by zero gives 0");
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
  // In 64 bits no 32-bit operands can overflow: -2147483648 / -1 gives 2147483648, which
  // int_value() wraps back to -2147483648. Division rounds toward zero, and "%" takes the sign of
  // the left side: -7/2 is -3, -7%2 is -1.
  long long x = a.i, y = b.i;
  if (op == "+") return int_value(x + y);
  if (op == "-") return int_value(x - y);
  if (op == "*") return int_value(x * y);
  if (op == "/") return int_value(x / y);
  return int_value(x % y);
}

// Compares as doubles, which hold every 32-bit int exactly, so ints and floats can be mixed. The
// result is the int 1 or 0, and the final branch is ">=".
ExprValue compare(const std::string &op, const ExprValue &a, const ExprValue &b) {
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
  long long x = truncated(a), y = truncated(b);
  // The left shift works on the unsigned bits, so pushing a one into the sign bit is defined:
  // 1<<31 gives -2147483648. The right shift uses the signed x to keep the sign.
  auto u = static_cast<uint32_t>(x);
  if (op == "&") return int_value(x & y);
  if (op == "|") return int_value(x | y);
  if (op == "^") return int_value(x ^ y);
  // Shifts by a negative count or by 32 or more give 0 (or -1 right-shifting a negative
  // number), never an undefined shift.
  if (op == "<<") return int_value(y < 0 || y > 31 ? 0 : static_cast<long long>(u << y));
  return int_value(y < 0 ? 0 : y > 31 ? (x < 0 ? -1 : 0) : (x >> y));
}

// Gets its arguments evaluated and in the number that kFunctions demands, so it indexes v without
// a check.
ExprValue function(const std::string &name, const std::vector<ExprValue> &v) {
  auto real = [&](int k) { return v[k].real(); };
  if (name == "abs")
    return v[0].isFloat ? float_value(std::fabs(v[0].f)) : int_value(v[0].i < 0 ? -v[0].i : v[0].i);
  if (name == "min" || name == "max") {
    bool first = name == "min" ? real(0) <= real(1) : real(0) >= real(1);
    ExprValue r = first ? v[0] : v[1];
    // A float on either side makes the result a float even when the int wins: min(2, 3.) gives 2
    // as a float. With two ints it stays an int.
    return v[0].isFloat || v[1].isFloat ? float_value(r.real()) : r;
  }
  if (name == "int") return int_value(truncated(v[0]));
  if (name == "float") return float_value(real(0));
  // These take one double and give a float, even for an int argument: floor(2) is the float 2. The
  // table is built on the first call that gets this far and then kept.
  static const std::vector<std::pair<const char *, double (*)(double)>> kOne = {
      {"rint", [](double x) { return std::nearbyint(x); }}, {"floor", [](double x) { return std::floor(x); }},
      {"ceil", [](double x) { return std::ceil(x); }},      {"sqrt", [](double x) { return std::sqrt(x); }},
      {"exp", [](double x) { return std::exp(x); }},        {"log", [](double x) { return std::log(x); }},
      {"ln", [](double x) { return std::log(x); }},         {"log10", [](double x) { return std::log10(x); }},
      {"sin", [](double x) { return std::sin(x); }},        {"cos", [](double x) { return std::cos(x); }},
      {"tan", [](double x) { return std::tan(x); }},        {"asin", [](double x) { return std::asin(x); }},
      {"acos", [](double x) { return std::acos(x); }},      {"atan", [](double x) { return std::atan(x); }},
      {"sinh", [](double x) { return std::sinh(x); }},      {"cosh", [](double x) { return std::cosh(x); }},
      {"tanh", [](double x) { return std::tanh(x); }},
  };
  for (const auto &[n, f] : kOne)
    if (name == n) return float_value(f(real(0)));
  if (name == "pow") return float_value(std::pow(real(0), real(1)));
  // std::fmod would give NaN for a zero divisor; this gives 0, as "%" does, but adds no problem
  // message.
  if (name == "fmod") return float_value(real(1) == 0 ? 0 : std::fmod(real(0), real(1)));
  return float_value(std::atan2(real(0), real(1)));
}

// Walks the tree from the top, evaluating operands before the operator except where a choice is
// made. The problems of all subexpressions gather in the caller's one list, which may be null.
ExprValue eval(const ExprNode &n, const std::vector<double> &inlets, std::vector<std::string> *problems) {
  switch (n.kind) {
    case ExprNode::Kind::Number:
      return n.number;
    case ExprNode::Kind::Inlet: {
      // An inlet beyond the values passed in reads as 0. The type comes from the expression and
      // not from the value: with 2.7 stored, $f1 gives 2.7 and $i1 gives 2.
      double v = static_cast<size_t>(n.inlet) <= inlets.size() ? inlets[n.inlet - 1] : 0;
      return n.inletFloat ? float_value(v) : int_value(truncated(float_value(v)));
    }
    case ExprNode::Kind::Unary: {
      ExprValue a = eval(*n.args[0], inlets, problems);
      if (n.op == "-") return a.isFloat ? float_value(-a.f) : int_value(-a.i);
      if (n.op == "!") return int_value(a.real() == 0);
      if (n.op == "~") return int_value(~truncated(a));
      return a;
    }
    case ExprNode::Kind::Binary: {
      ExprValue a = eval(*n.args[0], inlets, problems);
      // && and || look at their right side only when it decides the result.
      if (n.op == "&&") return int_value(a.real() != 0 && eval(*n.args[1], inlets, problems).real() != 0);
      if (n.op == "||") return int_value(a.real() != 0 || eval(*n.args[1], inlets, problems).real() != 0);
      ExprValue b = eval(*n.args[1], inlets, problems);
      const std::string &op = n.op;
      if (op == "+" || op == "-" || op == "*" || op == "/" || op == "%")
        return arithmetic(op, a, b, problems);
      if (op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") return bits(op, a, b);
      return compare(op, a, b);
    }
    case ExprNode::Kind::Call: {
      // Evaluates the chosen branch alone, so if($i1, 10/$i1, 0) reports no division by zero when
      // the inlet holds 0. Sent through function(), both branches would run.
      if (n.op == "if") {
        bool yes = eval(*n.args[0], inlets, problems).real() != 0;
        return eval(*n.args[yes ? 1 : 2], inlets, problems);
      }
      std::vector<ExprValue> values;
      for (const Node &a : n.args) values.push_back(eval(*a, inlets, problems));
      return function(n.op, values);
    }
  }
  return int_value(0);
}

}  // namespace

bool Expression::parse(const std::string &text, std::string *why) {
  // Reset here because the parser only ever raises the count; a second parse would otherwise keep
  // the first one's maximum. A failed parse also replaces the earlier tree with null.
  inletsUsed_ = 0;
  Parser parser(text, inletsUsed_);
  root_ = parser.parse_all(why);
  return root_ != nullptr;
}

ExprValue Expression::evaluate(const std::vector<double> &inlets, std::vector<std::string> *problems) const {
  // With no tree, after a failed parse for instance, the result is a default ExprValue and
  // problems stays untouched.
  return root_ ? eval(*root_, inlets, problems) : ExprValue{};
}

}  // namespace loom::rt
