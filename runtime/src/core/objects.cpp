// Objects: allocation, the registry of live objects behind object_valid, freeing with its
// teardown, creation by class name, and objects registered by name per name space.
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "core/core.h"

namespace loom::rt {

namespace {

struct LiveRegistry {
  std::mutex mutex;
  std::unordered_map<const void *, uint64_t> order;  // object -> creation number
  std::map<uint64_t, t_object *> byOrder;
  std::unordered_set<const void *> freeing;  // free functions running now
  uint64_t next = 0;
  void (*freeHook)(t_object *) = nullptr;
};

LiveRegistry &live() {
  static LiveRegistry *r = new LiveRegistry;
  return *r;
}

struct NameRegistry {
  std::mutex mutex;
  std::map<std::pair<t_symbol *, t_symbol *>, void *> byName;  // (name space, name) -> object
};

NameRegistry &names() {
  static NameRegistry *r = new NameRegistry;
  return *r;
}

}  // namespace

ObjectData *object_data(t_object *x) { return object_valid(x) ? data_of(x) : nullptr; }

void set_free_hook(void (*hook)(t_object *x)) {
  LiveRegistry &r = live();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.freeHook = hook;
}

std::vector<t_object *> live_objects() {
  LiveRegistry &r = live();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<t_object *> all;
  all.reserve(r.byOrder.size());
  for (auto &entry : r.byOrder) all.push_back(entry.second);
  return all;
}

void unregister_all(void *x) {
  NameRegistry &r = names();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.byName, [x](const auto &entry) { return entry.second == x; });
}

}  // namespace loom::rt

using namespace loom::rt;

long object_valid(const void *x) {
  if (!x) return 0;
  LiveRegistry &r = live();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.order.count(x) ? 1 : 0;
}

t_symbol *object_classname(void *x) {
  if (!object_valid(x)) return nullptr;
  return static_cast<t_object *>(x)->o_class->name;
}

void *object_alloc(t_class *c) {
  if (!c) return nullptr;
  auto *x = static_cast<t_object *>(record_alloc(c->size));
  if (!x) {
    error("%s: out of memory", c->name->s_name);
    return nullptr;
  }
  x->o_magic = OB_MAGIC;
  x->o_class = c;
  auto *d = new ObjectData;
  d->inlets.push_back(new Inlet{x, InletKind::Main, 0, nullptr, nullptr});
  x->o_runtime = d;
  LiveRegistry &r = live();
  std::lock_guard<std::mutex> lock(r.mutex);
  uint64_t n = r.next++;
  r.order.emplace(x, n);
  r.byOrder.emplace(n, x);
  return x;
}

t_max_err object_free(void *p) {
  if (!p) return MAX_ERR_INVALID_PTR;
  if (free_if_inlet(p) || free_if_ownerless_outlet(p)) return MAX_ERR_NONE;
  auto *x = static_cast<t_object *>(p);
  LiveRegistry &r = live();
  void (*hook)(t_object *) = nullptr;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.order.count(x)) {
      log_line(LogKind::Error, "loom: object_free: not a live object");
      return MAX_ERR_INVALID_PTR;
    }
    // A free function that frees its own object again must not start a second teardown.
    if (!r.freeing.insert(x).second) return MAX_ERR_NONE;
    hook = r.freeHook;
  }
  // Clients hear of it while it is still whole, before its free function takes it apart.
  static t_symbol *const freeing = gensym("free");
  object_notify(x, freeing, nullptr);
  if (x->o_class->mfree) fn_cast<void (*)(void *)>(x->o_class->mfree)(x);
  if (hook) hook(x);
  detach_everywhere(x);
  cancel_pending(x);
  unregister_all(x);
  teardown_ports(x);
  x->o_magic = 0;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.order.find(x);
    r.byOrder.erase(it->second);
    r.order.erase(it);
    r.freeing.erase(x);
  }
  delete data_of(x);
  record_free(x, x->o_class->size);
  topology_changed();
  return MAX_ERR_NONE;
}

void freeobject(t_object *x) { object_free(x); }

void *object_new_typed(t_symbol *name_space, t_symbol *classname, long argc, t_atom *argv) {
  t_class *c = find_class_loading(name_space ? name_space : syms().box, classname);
  return c ? create_instance(c, argc, argv) : nullptr;
}

void *newinstance(t_symbol *classname, short argc, const t_atom *argv) {
  // A class made only for other objects ("nobox") can be made by name too, which is how
  // objects get its module loaded before they look the class up.
  t_class *c = class_findbyname(syms().box, classname);
  if (!c) c = class_findbyname(syms().nobox, classname);
  if (!c) c = find_class_loading(syms().box, classname, false);
  if (!c) c = class_findbyname(syms().nobox, classname);
  if (!c) {
    log_line(LogKind::Error, std::string("loom: no such object: ") + (classname ? classname->s_name : ""));
    return nullptr;
  }
  return create_instance(c, argc, argv);
}

void *object_register(t_symbol *name_space, t_symbol *s, void *x) {
  if (!name_space || !s || !x) return nullptr;
  NameRegistry &r = names();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto [it, fresh] = r.byName.emplace(std::make_pair(name_space, s), x);
  return fresh || it->second == x ? x : nullptr;
}

void *object_findregistered(t_symbol *name_space, t_symbol *s) {
  if (!name_space || !s) return nullptr;
  NameRegistry &r = names();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find({name_space, s});
  return it == r.byName.end() ? nullptr : it->second;
}

t_max_err object_unregister(void *x) {
  if (!x) return MAX_ERR_INVALID_PTR;
  unregister_all(x);
  return MAX_ERR_NONE;
}
