// What Max's standard control objects share: making a class under each of its names,
// atoms and the way Max sends a list of them, the "@name value" settings a patch file saves
// for an interface box, and the generator behind random, drunk and urn.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "objects/creation_args.h"
#include "patcher/box_text.h"
#include "patcher/patcher_internal.h"

namespace loom::rt {

// The assist texts of a class's inlets and outlets, left to right, read as assist_text
// (objects/assist.h) reads them, so that they follow the ports a box makes from its arguments;
// a box answers nothing for a port it does not have.
struct PortTexts {
  std::vector<const char *> inlets;
  std::vector<const char *> outlets;
};

// Makes and registers one class per name (`t` and `trigger`), all with the same record,
// creation, methods and assist texts; `setup` adds the methods. Creation functions take
// A_GIMME and find their class with control_alloc.
void register_control_class(std::initializer_list<const char *> names, method create, method free, long size,
                            void (*setup)(t_class *), PortTexts texts);
// The names of every class registered above, sorted.
std::vector<std::string> control_class_names();
// A new record of the box class named `classname` (the name an A_GIMME creation receives).
void *control_alloc(t_symbol *classname);

t_atom long_atom(t_atom_long n);
t_atom float_atom(double f);
t_atom sym_atom(t_symbol *s);
bool is_number(const t_atom &a);
bool finite_numbers(long argc, const t_atom *argv);  // all numbers, none NaN or infinite
bool atoms_equal(const t_atom &a, const t_atom &b);  // same symbol, or numerically equal numbers

// A typed element of pack, pak, unpack and pipe, set by a creation argument: a number is
// an int or float element starting there, "i", "f" and "s" are elements of that type, and any
// other symbol is a symbol element starting as that symbol.
struct TypedSlot {
  short type;  // A_LONG, A_FLOAT or A_SYM
  t_atom value;
};
TypedSlot typed_slot(const t_atom &arg);
// Converts `in` to the element's type and stores it; false (nothing stored) when a number
// meets a symbol element or the other way round.
bool typed_slot_store(TypedSlot &slot, const t_atom &in);
// The elements of pack/pak/unpack: from the arguments, or two ints when there are none.
std::vector<TypedSlot> typed_slots(long argc, const t_atom *argv);

// A time in ms as delay, line, makenote, pipe and speedlim take it: NaN or negative is 0.
inline double sane_ms(double ms) { return std::isnan(ms) || ms < 0 ? 0 : ms; }

// One atom as its own message: "int", "float" or "symbol".
void outlet_atom(void *outlet, const t_atom &a);
// A list the way Max sends it: nothing for none, one number as "int"/"float", a list headed
// by a symbol as that message, otherwise "list".
void outlet_atoms(void *outlet, long argc, const t_atom *argv);
inline void outlet_atoms(void *outlet, const std::vector<t_atom> &atoms) {
  outlet_atoms(outlet, static_cast<long>(atoms.size()), atoms.data());
}
// For classes that treat a number as a list of one: "int", "float" and "list" all reach
// `List` (a method taking A_GIMME arguments).
template <typename T, void (*List)(T *, t_symbol *, long, t_atom *)>
void numbers_as_list_int(T *x, t_atom_long n) {
  t_atom a = long_atom(n);
  List(x, gensym("list"), 1, &a);
}
template <typename T, void (*List)(T *, t_symbol *, long, t_atom *)>
void numbers_as_list_float(T *x, double f) {
  t_atom a = float_atom(f);
  List(x, gensym("list"), 1, &a);
}
template <typename T, void (*List)(T *, t_symbol *, long, t_atom *)>
void add_numbers_as_list(t_class *c) {
  class_addmethod(c, LOOM_METHOD((numbers_as_list_int<T, List>)), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD((numbers_as_list_float<T, List>)), "float", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(List), "list", A_GIMME, 0);
}

// A message as one list of atoms: the selector first, except for "list", "int", "float" and
// "symbol" (and "bang", which is no atoms at all).
std::vector<t_atom> message_atoms(t_symbol *s, long argc, const t_atom *argv);

// What a name stands for among objects that share their contents by name (colls, tables):
// the first to ask makes it with `make()` (and finds *fresh set), the others share it; it
// lasts while any of them holds it. Names are global for the run, as send names are.
template <typename T>
struct SharedNames {
  std::mutex mutex;
  std::unordered_map<t_symbol *, std::weak_ptr<T>> byName;
  static SharedNames &of_type() {
    static auto *names = new SharedNames;
    return *names;
  }
};
template <typename T, typename Make>
std::shared_ptr<T> shared_by_name(t_symbol *name, Make make, bool *fresh) {
  SharedNames<T> &names = SharedNames<T>::of_type();
  std::lock_guard<std::mutex> lock(names.mutex);
  std::shared_ptr<T> found = names.byName[name].lock();
  *fresh = !found;
  if (!found) names.byName[name] = found = make();
  return found;
}
// What `name` stands for now, or null when no object holds it (so it is never made here).
template <typename T>
std::shared_ptr<T> find_shared_by_name(t_symbol *name) {
  SharedNames<T> &names = SharedNames<T>::of_type();
  std::lock_guard<std::mutex> lock(names.mutex);
  auto found = names.byName.find(name);
  return found == names.byName.end() ? nullptr : found->second.lock();
}

// The generator of random, drunk, urn and table: seeded from the system's random source unless a
// seed is given, so a patch can ask for a repeatable sequence.
class ControlRandom {
 public:
  void seed(t_atom_long n) { engine_.seed(static_cast<uint32_t>(n)); }
  void seed_from_system();
  t_atom_long below(t_atom_long n);  // 0 .. n-1, 0 when n < 1
  double unit();                     // [0, 1)
  int64_t below_wide(int64_t n);     // the same for counts past 32 bits (table's odds)

 private:
  std::mt19937 engine_;
};

}  // namespace loom::rt
