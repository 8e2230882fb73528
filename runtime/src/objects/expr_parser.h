// Max's expression language for `expr`: C operators with Max's types (ints stay ints, so
// 5/2 is 2; any float makes the result a float; ^ is exclusive or), inlet values $i1 $f1
// (up to $i9 $f9), and Max's functions. Parsed once into a tree, evaluated per message.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace loom::rt {

struct ExprValue {
  bool isFloat = false;
  long long i = 0;  // 32-bit range, kept wider only while an operator computes
  double f = 0;
  double real() const { return isFloat ? f : double(i); }
};

struct ExprNode;

class Expression {
 public:
  // Parses one expression; false with the reason (and the place) in *why.
  bool parse(const std::string &text, std::string *why);
  // `inlets[k]` is the value of inlet k+1, read as $ik or $fk. Problems met while
  // evaluating (division by zero) are added to *problems.
  ExprValue evaluate(const std::vector<double> &inlets, std::vector<std::string> *problems) const;
  int inletsUsed() const { return inletsUsed_; }  // the highest N of any $iN/$fN

 private:
  std::shared_ptr<const ExprNode> root_;
  int inletsUsed_ = 0;
};

}  // namespace loom::rt
