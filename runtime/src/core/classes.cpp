// Classes: creation, method tables with their prepared calls, and the registered name spaces.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "core/core.h"

namespace {

using loom::rt::LogKind;
using loom::rt::MethodEntry;

// Builds class records and keeps them findable by name. class_new makes a record and prepares its
// creation call, class_addmethod fills its method table, and class_register puts it in a name
// space, where class_findbyname can then see it. Both creation functions and methods pass through
// read_types and prepare_method, so a type list that cannot be called is refused when it is
// declared, not when a message arrives. The mutex guards the registry's own containers; a class's
// method table is changed without it.
struct ClassRegistry {
  std::mutex mutex;
  std::map<t_symbol *, std::map<t_symbol *, t_class *>> spaces;
  std::set<std::string> builtins;  // box classes registered while the runtime boots
  std::vector<t_class *> made;     // every class, registered or not: classes live for the process
};

ClassRegistry &registry() {
  static ClassRegistry *r = new ClassRegistry;  // classes live as long as the process
  return *r;
}

// Reads argument type codes from a 0-terminated vararg list that starts with `first`.
// False when the list runs past what any method can take.
bool read_types(int first, va_list ap, std::vector<short> &types) {
  // The limit is tested before each push, so ten types pass and an eleventh nonzero code gives
  // false.
  for (int t = first; t != A_NOTHING; t = va_arg(ap, int)) {
    if (types.size() >= static_cast<size_t>(loom::rt::kMaxTypedArgs)) return false;
    types.push_back(static_cast<short>(t));
  }
  return true;
}

}  // namespace

namespace loom::rt {

// Translates m.types into a libffi signature: with an object, {A_LONG, A_FLOAT} becomes pointer,
// sint32, double. The cif keeps a pointer into m.ffiTypes, so that vector must stay unchanged, and
// the entry must not be copied or moved, for as long as the call is used.
bool prepare_method(MethodEntry &m, std::string *why) {
  m.ffiTypes.clear();
  m.cant = m.gimme = m.takesFloat = false;
  if (m.withObject) m.ffiTypes.push_back(&ffi_type_pointer);
  for (size_t i = 0; i < m.types.size(); ++i) {
    switch (m.types[i]) {
      case A_LONG:
      case A_DEFLONG:
        m.ffiTypes.push_back(&ffi_type_sint32);
        break;
      case A_FLOAT:
      case A_DEFFLOAT:
        m.takesFloat = true;
        m.ffiTypes.push_back(&ffi_type_double);
        break;
      case A_SYM:
      case A_DEFSYM:
      case A_OBJ:
        m.ffiTypes.push_back(&ffi_type_pointer);
        break;
      case A_GIMME:
        // One A_GIMME code stands for three C arguments: selector, count and atom array. It
        // therefore cannot share the list with other types.
        if (m.types.size() != 1) return *why = "A_GIMME must be the only argument type", false;
        m.gimme = true;
        m.ffiTypes.push_back(&ffi_type_pointer);
        m.ffiTypes.push_back(&ffi_type_slong);
        m.ffiTypes.push_back(&ffi_type_pointer);
        break;
      case A_CANT:
        if (m.types.size() != 1 || !m.withObject)
          return *why = "A_CANT must be the only argument type", false;
        m.cant = true;
        // The real signature is unknown here, so the call is described as the object plus
        // kMethodWords pointer-sized words, nine arguments in all.
        for (int w = 0; w < kMethodWords; ++w) m.ffiTypes.push_back(&ffi_type_pointer);
        break;
      default:
        return *why = "unknown argument type " + std::to_string(m.types[i]), false;
    }
  }
  if (ffi_prep_cif(&m.cif, FFI_DEFAULT_ABI, static_cast<unsigned>(m.ffiTypes.size()), &ffi_type_pointer,
                   m.ffiTypes.data()) != FFI_OK)
    return *why = "cannot prepare the call", false;
  return true;
}

bool class_reads_saved_settings(const t_class *c) {
  if (!c || !c->creator.gimme) return false;
  ClassRegistry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.builtins.count(c->name->s_name) > 0;
}

std::vector<std::string> builtin_class_names() {
  ClassRegistry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return {r.builtins.begin(), r.builtins.end()};
}

std::vector<t_symbol *> class_message_selectors(t_class *c) {
  std::vector<t_symbol *> selectors;
  if (!c) return selectors;
  // Entries marked cant are left out because they are not reachable as messages. The table is
  // hashed by symbol pointer, so sorting by text is what gives a repeatable order.
  for (const auto &[selector, entry] : c->methods)
    if (!entry->cant) selectors.push_back(selector);
  std::sort(selectors.begin(), selectors.end(),
            [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
  return selectors;
}

}  // namespace loom::rt

t_class *class_new(const char *name, method mnew, method mfree, long size, method, int type, ...) {
  if (!name || !*name) {
    error("loom: class_new: a class needs a name");
    return nullptr;
  }
  if (size < static_cast<long>(sizeof(t_object))) {
    error("%s: record size %ld is smaller than the object header", name, size);
    return nullptr;
  }
  auto *c = new t_class;
  c->name = gensym(name);
  c->mfree = mfree;
  c->size = size;
  c->creator.name = gensym("new");
  c->creator.fn = mnew;
  // No instance exists yet when the creation function runs, so its signature has no leading object
  // pointer.
  c->creator.withObject = false;
  va_list ap;
  va_start(ap, type);
  bool ok = read_types(type, ap, c->creator.types);
  va_end(ap);
  std::string why = "too many argument types";
  // When read_types fails, prepare_method is skipped and the preset reason is logged; otherwise
  // prepare_method overwrites it with its own.
  if (!ok || !loom::rt::prepare_method(c->creator, &why)) {
    error("%s: creation arguments: %s", name, why.c_str());
    delete c;
    return nullptr;
  }
  ClassRegistry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.made.push_back(c);
  return c;
}

t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
  if (!c || !m || !name) return MAX_ERR_INVALID_PTR;
  auto *entry = new MethodEntry;
  entry->name = gensym(name);
  entry->fn = m;
  va_list ap;
  va_start(ap, name);
  // The first type code is itself variadic here, unlike in class_new, so it is pulled out before
  // read_types continues with the rest.
  bool ok = read_types(static_cast<short>(va_arg(ap, int)), ap, entry->types);
  va_end(ap);
  std::string why = "too many argument types";
  if (!ok || !loom::rt::prepare_method(*entry, &why)) {
    error("%s: method \"%s\": %s", c->name->s_name, name, why.c_str());
    delete entry;
    return MAX_ERR_GENERIC;
  }
  // Classes are completed in their module's main before any instance exists, so replacing an
  // entry here never races a dispatch.
  auto [it, fresh] = c->methods.emplace(entry->name, entry);
  // emplace leaves an existing entry in place, so a second method of the same name has to be
  // swapped in by hand.
  if (!fresh) {
    delete it->second;
    it->second = entry;
  }
  const loom::rt::Syms &s = loom::rt::syms();
  // An A_CANT entry must not become a fallback target, so it clears the shortcut. Reassigning on
  // every add also keeps a shortcut from pointing at the entry just deleted above.
  MethodEntry *usable = entry->cant ? nullptr : entry;
  if (entry->name == s.int_) c->mInt = usable;
  if (entry->name == s.float_) c->mFloat = usable;
  if (entry->name == s.list) c->mList = usable;
  if (entry->name == s.anything) c->mAnything = usable;
  return MAX_ERR_NONE;
}

t_max_err class_register(t_symbol *name_space, t_class *c) {
  if (!c) return MAX_ERR_INVALID_PTR;
  if (!name_space) name_space = loom::rt::syms().box;
  ClassRegistry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto &space = r.spaces[name_space];
  auto [it, fresh] = space.emplace(c->name, c);
  // Registering the same class again in a name space succeeds; a different class under a taken
  // name is refused and the first stays.
  if (!fresh && it->second != c) {
    loom::rt::log_line(LogKind::Error, std::string("loom: class ") + c->name->s_name + " already exists in " +
                                           name_space->s_name);
    return MAX_ERR_GENERIC;
  }
  if (name_space == loom::rt::syms().box && loom::rt::booting()) r.builtins.insert(c->name->s_name);
  return MAX_ERR_NONE;
}

// Looks only at what is already registered and loads nothing; find_class_loading calls it before
// and after trying a module. The result stays valid after the lock is released because registered
// classes are not deleted.
t_class *class_findbyname(t_symbol *name_space, t_symbol *classname) {
  if (!classname) return nullptr;
  if (!name_space) name_space = loom::rt::syms().box;
  ClassRegistry &r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto space = r.spaces.find(name_space);
  if (space == r.spaces.end()) return nullptr;
  auto it = space->second.find(classname);
  return it == space->second.end() ? nullptr : it->second;
}

t_symbol *class_nameget(t_class *c) { return c ? c->name : nullptr; }
