/*
 * Builds one plain scalar loop per vector operator and hands it out by class name. Each operation
 * is a captureless lambda passed as a template argument, so every table entry is its own function
 * with the operation known at compile time, not called through a pointer for each sample.
 * One-operand and two-operand loops share the PlainLoop signature, which lets a single table hold
 * both and a caller run either the same way.
 */
#include "plain_loops.h"

#include <cmath>
#include <map>

namespace {

// Greater-than signs inside the template arguments below stand in parentheses.
template <auto f>
void two(const float *a, const float *b, float *out, long n) {
  for (long i = 0; i < n; ++i) out[i] = f(a[i], b[i]);
}

// The second pointer is unnamed and never read; it is there to match PlainLoop, so callers may
// pass any `b`.
template <auto f>
void one(const float *a, const float *, float *out, long n) {
  for (long i = 0; i < n; ++i) out[i] = f(a[i]);
}

const std::map<std::string, PlainLoop> &loops() {
  // Built on the first lookup and kept for the life of the program. Several entries guard their
  // edge cases: a product that overflows, such as 1e30 * 1e30, gives 0, as does a quotient with
  // divisor 0 or the root of a negative number, and qln~ raises its input to at least 1e-10, so
  // its result stays at about -23 or above.
  static const std::map<std::string, PlainLoop> table = {
      {"qadd~", two<[](float l, float r) { return l + r; }>},
      {"qsub~", two<[](float l, float r) { return l - r; }>},
      {"qsubrev~", two<[](float l, float r) { return r - l; }>},
      {"qmul~", two<[](float l, float r) { return std::isfinite(l * r) ? l * r : 0.0f; }>},
      {"qquot~", two<[](float l, float r) { return r == 0.0f ? 0.0f : l / r; }>},
      {"qlarger~", two<[](float l, float r) { return (l > r) ? l : r; }>},
      {"qsmaller~", two<[](float l, float r) { return l < r ? l : r; }>},
      {"qsame~", two<[](float l, float r) { return l == r ? 1.0f : 0.0f; }>},
      {"qdiffer~", two<[](float l, float r) { return l != r ? 1.0f : 0.0f; }>},
      {"qabove~", two<[](float l, float r) { return (l > r) ? 1.0f : 0.0f; }>},
      {"qaboveeq~", two<[](float l, float r) { return (l >= r) ? 1.0f : 0.0f; }>},
      {"qbelow~", two<[](float l, float r) { return l < r ? 1.0f : 0.0f; }>},
      {"qbeloweq~", two<[](float l, float r) { return l <= r ? 1.0f : 0.0f; }>},
      {"qmagn~", one<[](float x) { return std::fabs(x); }>},
      {"qroot~", one<[](float x) { return (x >= 0.0f) ? std::sqrt(x) : 0.0f; }>},
      {"qwhole~", one<[](float x) { return std::trunc(x); }>},
      {"qln~", one<[](float x) { return std::log((x > 1e-10f) ? x : 1e-10f); }>},
      {"qlin2dec~", one<[](float x) { return 20.0f * std::log10(x); }>},
      {"qdec2lin~", one<[](float x) { return std::pow(10.0f, x / 20.0f); }>},
      {"qnote2hz~", one<[](float x) { return 440.0f * std::exp2((x - 69.0f) / 12.0f); }>},
      {"qhz2note~", one<[](float x) { return 69.0f + 12.0f * std::log2(x / 440.0f); }>},
      {"qsine~", one<[](float x) { return std::sin(x); }>},
      {"qcosine~", one<[](float x) { return std::cos(x); }>},
  };
  return table;
}

}  // namespace

PlainLoop plain_loop(const std::string &member) {
  // Uses find rather than operator[], because the table is const and an unknown name must yield
  // null without adding an entry.
  auto it = loops().find(member);
  return it == loops().end() ? nullptr : it->second;
}
