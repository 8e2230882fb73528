// Max's expression language for `expr`: C operators with Max's types (ints stay ints, so
// 5/2 is 2; any float makes the result a float; ^ is exclusive or), inlet values $i1 $f1
// (up to $i9 $f9), tables read by name (`NAME[index]`, or `$s2[$i1]` with the name from an
// inlet), and Max's functions. Parsed once into a tree, evaluated per message.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "loom/types.h"

namespace loom::rt {

class ControlRandom;

struct ExprValue {
  bool isFloat = false;
  long long i = 0;  // 32-bit range, kept wider only while an operator computes
  double f = 0;
  double real() const { return isFloat ? f : double(i); }
};

// How an expression reads an inlet: as a number ($i, $f) or as a table's name ($s).
enum class ExprInlet { Unused, Number, Name };

// What the inlets hold: numbers[k] is inlet k+1 read as $ik or $fk, names[k] as $sk.
struct ExprInputs {
  std::vector<double> numbers;
  std::vector<t_symbol *> names;
};

struct ExprNode;

class Expression {
 public:
  // Parses one expression; false with the reason (and the place) in *why.
  bool parse(const std::string &text, std::string *why);
  // `random` is drawn from by random(a,b) (only asked for when draws()). Problems met while
  // evaluating (division by zero, a missing table, an index clipped) are added to *problems.
  ExprValue evaluate(const ExprInputs &inputs, ControlRandom *random,
                     std::vector<std::string> *problems) const;
  // How each of the inlets 1..9 is read (index 0 is inlet 1); its size is the highest N used.
  const std::vector<ExprInlet> &inlets() const { return inlets_; }
  bool draws() const { return draws_; }

 private:
  std::shared_ptr<const ExprNode> root_;
  std::vector<ExprInlet> inlets_;
  bool draws_ = false;
};

}  // namespace loom::rt
