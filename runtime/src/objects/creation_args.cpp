/*
 * Sorts creation arguments into plain atoms and named settings in one pass, then answers lookups
 * on the result. Atoms after a setting name belong to it until the next name, so plain arguments
 * must come first: 5 @size 1 2 gives plain 5 and size with 1 2. Lookups all rest on find(), and
 * initial() takes its atom from initial_atoms().
 */
#include "objects/creation_args.h"

namespace loom::rt {
namespace {

bool is_number_atom(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

}  // namespace

bool is_setting_name(const t_atom &a) {
  return a.a_type == A_SYM && a.a_w.w_sym->s_name[0] == '@' && a.a_w.w_sym->s_name[1];
}

CreationArgs::CreationArgs(long argc, const t_atom *argv) {
  std::vector<t_atom> *into = &plain_;
  for (long i = 0; i < argc; ++i) {
    const t_atom &a = argv[i];
    if (is_setting_name(a)) {
      settings_.emplace_back(gensym(a.a_w.w_sym->s_name + 1), std::vector<t_atom>{});
      // Taken afresh after each emplace_back, because growing settings_ may move its elements and
      // leave an older pointer dangling.
      into = &settings_.back().second;
    } else {
      into->push_back(a);
    }
  }
}

const std::vector<t_atom> *CreationArgs::find(const char *name) const {
  t_symbol *s = gensym(name);
  // The last setting of a name wins, as when typed twice.
  for (auto it = settings_.rbegin(); it != settings_.rend(); ++it)
    if (it->first == s) return &it->second;
  return nullptr;
}

double CreationArgs::number(const char *name, double fallback) const {
  const std::vector<t_atom> *v = find(name);
  return v && !v->empty() && is_number_atom((*v)[0]) ? atom_getfloat(&(*v)[0]) : fallback;
}

const std::vector<t_atom> *CreationArgs::initial_atoms() const {
  const std::vector<t_atom> *v = find("parameter_initial");
  // Without an enable setting the fallback 0 applies, so the saved value is ignored.
  return v && !v->empty() && number("parameter_initial_enable", 0) != 0 ? v : nullptr;
}

bool CreationArgs::initial(double *value) const {
  const std::vector<t_atom> *v = initial_atoms();
  if (!v || !is_number_atom((*v)[0])) return false;
  *value = atom_getfloat(&(*v)[0]);
  return true;
}

}  // namespace loom::rt
