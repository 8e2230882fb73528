// What the random objects' tests share: a fixed seed for the runtime's random bytes while a
// test runs, and the numbers of a watched message.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "loom/system.h"

namespace loom::test {

// Objects made while this lives draw the same values on every run.
struct FixedSeed {
  explicit FixedSeed(uint64_t seed) { loom_random_set_seed(seed); }
  ~FixedSeed() { loom_random_clear_seed(); }
  FixedSeed(const FixedSeed &) = delete;
  FixedSeed &operator=(const FixedSeed &) = delete;
};

// The numbers after the selector of a watched message ("list 0.2 0.4" gives 0.2, 0.4).
inline std::vector<double> numbers(const std::string &message) {
  std::istringstream in(message);
  std::string selector;
  in >> selector;
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// The single number of each message, in order ("float 0.5" gives 0.5).
inline std::vector<double> floats(const std::vector<std::string> &messages) {
  std::vector<double> values;
  for (const std::string &m : messages) {
    const std::vector<double> v = numbers(m);
    values.push_back(v.size() == 1 ? v[0] : -1e300);
  }
  return values;
}

}  // namespace loom::test
