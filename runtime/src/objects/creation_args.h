// Creation arguments as the loader passes them: the arguments typed after the class name, then
// "@name values..." settings, which is how a patch file's saved attributes of an interface box
// (and the parameter values saved with them) reach the object.
#pragma once

#include <utility>
#include <vector>

#include "loom/loom.h"

namespace loom::rt {

// "@name": the start of a setting ("@" alone is a plain argument).
bool is_setting_name(const t_atom &a);

// Creation arguments split into the plain ones and the settings.
class CreationArgs {
 public:
  CreationArgs(long argc, const t_atom *argv);
  const std::vector<t_atom> &plain() const { return plain_; }
  const std::vector<t_atom> *find(const char *name) const;  // null when not given
  double number(const char *name, double fallback) const;   // its first atom, when a number
  // The value the box starts with: "parameter_initial" (its first number) when
  // "parameter_initial_enable" is on. False, with *value untouched, otherwise.
  bool initial(double *value) const;
  // All of "parameter_initial" (a list for boxes of many values) when it is enabled; else null.
  const std::vector<t_atom> *initial_atoms() const;

 private:
  std::vector<t_atom> plain_;
  std::vector<std::pair<t_symbol *, std::vector<t_atom>>> settings_;
};

}  // namespace loom::rt
