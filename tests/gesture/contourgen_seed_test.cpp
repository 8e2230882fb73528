// contourgen with a fixed seed: the module seeds its one generator from the runtime's random
// bytes when it registers, so a generator seeded from the same bytes draws the same levels and
// ranges, in the same order, and gives the same gesture. A program of its own, so that the
// module registers here, after the seed is set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gesture_shape.h"
#include "harness.h"

using loom::test::Harness;

namespace {

std::vector<t_atom> atoms(const std::vector<std::string> &words) {
  std::vector<t_atom> out(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string &w = words[i];
    if (w.find('.') != std::string::npos)
      atom_setfloat(&out[i], std::stod(w));
    else if (w.find_first_not_of("0123456789") == std::string::npos)
      atom_setlong(&out[i], std::stoi(w));
    else
      atom_setsym(&out[i], gensym(w.c_str()));
  }
  return out;
}

TEST(ContourGenSeed, LevelsAndRangesDrawFromTheModuleGenerator) {
  Harness h;
  loom_random_set_seed(7);
  t_object *x = h.make("contourgen");
  const std::vector<std::string> &values = h.watch(x, 1);
  loom_random_set_seed(7);
  WellState same;
  well_seed(&same);
  loom_random_clear_seed();

  const std::vector<std::vector<std::string>> descriptions = {
      {"plateau", "3-9", "11", "2-5", "8", "1"},
      {"triangle", "7", "0.1", "4-9", "0.2", "0", "2", "9", "1-3", "0.5", "0-9"},
      {"general", "4", "9-2", "1", "2", "3", "4", "3", "1", "2.", "0", "1", "5", "2", "0.", "7"},
  };
  h.send(x, 0, "gesture_inflections flat 1.");
  for (const std::vector<std::string> &d : descriptions) {
    std::vector<t_atom> description = atoms(d);
    typedmess(x, gensym("gesture_main"), short(description.size()), description.data());
    GestureShape expected;
    gesture_reset(&expected);
    gesture_parse(&expected, &same, long(description.size()), description.data());
    for (double phase : {0.0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.0}) {
      h.send(x, 0, "list " + std::to_string(phase) + " 1");
      t_atom a;
      atom_setfloat(&a, gesture_evaluate(&expected, double(float(phase))));  // the phase arrives as a float
      EXPECT_EQ(values.back(), "list " + loom::test::atomsText(1, &a) + " 1") << d[0] << " at " << phase;
    }
  }
}

}  // namespace
