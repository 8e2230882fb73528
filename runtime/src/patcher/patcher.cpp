// Patchers and boxes: the "jpatcher" class, its headless window, the patch walk calls and the
// making of objects in boxes.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "patcher/patcher_internal.h"

namespace loom::rt {
namespace {

// Keeps patchers as "jpatcher" objects, each with a linked list of boxes, and makes the objects
// that go into them. The list hangs from PatcherData while an object's ObjectData points back to
// its box, so box_add and box_unlink change both sides together. make_in_box binds "#P", resolves
// the class name, creates the object and then boxes it. register_patcher_classes must run first,
// as creation and ispatcher rely on patcherClass and the free hook ties an object's end to its
// box. The functions at the end hand boxes out as t_object pointers for walking a patch.
struct t_jpatcher {
  t_object p_ob;
  PatcherData *p_data;
};

t_class *patcherClass = nullptr;
// The count only grows, so a request made during a load shows as a difference between readings
// before and after it.
std::atomic<long> restartRequests{0};

t_symbol *patcher_binding_symbol() { return gensym("#P"); }

// Removes the box but does not free its object. A missing neighbour means the box was at that end,
// so the list's own first or last pointer is moved instead. Clearing od->box keeps forget_box from
// deleting the same box again when the object is freed later.
void box_unlink(Box *b) {
  PatcherData *d = patcher_data(b->patcher);
  if (d) {
    (b->prev ? b->prev->next : d->first) = b->next;
    (b->next ? b->next->prev : d->last) = b->prev;
  }
  if (ObjectData *od = b->object ? object_data(b->object) : nullptr) od->box = nullptr;
  delete b;
}

// An object going away takes its box with it.
void forget_box(t_object *x) {
  ObjectData *od = object_data(x);
  if (od && od->box) box_unlink(static_cast<Box *>(od->box));
}

void *patcher_create(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_jpatcher *>(object_alloc(patcherClass));
  if (x) x->p_data = new PatcherData;
  return x;
}

// A `receive` takes deliveries from other threads (a worker sending to its name) until it is
// freed, and they go on to the boxes its cords reach, here or, through a subpatcher's outlets,
// in the patchers around it. So the receives of a patcher and of the patchers inside it go
// before any other box: each one's freeing waits for the deliveries under way into it.
void free_receives(t_object *patcher) {
  static t_symbol *const r = gensym("r"), *const receive = gensym("receive");
  PatcherData *d = patcher_data(patcher);
  for (Box *b = d ? d->first : nullptr; b;) {
    Box *next = b->next;
    if (t_object *object = b->object) {
      t_symbol *name = object_classname(object);
      if (name == r || name == receive) {
        box_unlink(b);
        object_free(object);
      } else {
        long index = 0;
        while (void *inner = object_subpatcher(object, &index, nullptr))
          if (ispatcher(static_cast<t_object *>(inner))) free_receives(static_cast<t_object *>(inner));
      }
    }
    b = next;
  }
}

// Boxes go last made first, as objects made later may rely on those made before them.
void patcher_free(t_jpatcher *x) {
  PatcherData *d = x->p_data;
  if (!d) return;
  free_receives(&x->p_ob);
  while (Box *b = d->last) {
    t_object *object = b->object;
    box_unlink(b);
    if (object) object_free(object);
  }
  delete d;
  x->p_data = nullptr;
}

void patcher_getassoc(t_jpatcher *x, void **result) {
  if (result) *result = x->p_data->assoc;
}

void patcher_setassoc(t_jpatcher *x, t_object *assoc) { x->p_data->assoc = assoc; }

void patcher_noedit(t_jpatcher *x, long flag) { x->p_data->noedit = flag; }

void patcher_front(t_jpatcher *x) {
  x->p_data->open = true;
  log_line(LogKind::Window, "front " + x->p_data->title);
}

// Closing a window that is not open changes nothing and writes nothing.
void patcher_wclose(t_jpatcher *x) {
  if (!x->p_data->open) return;
  x->p_data->open = false;
  log_line(LogKind::Window, "close " + x->p_data->title);
}

// Valid only for pointers that came from as_object: a box handle and the object in the box are
// different addresses, and jbox_get_object leads from one to the other.
Box *as_box(t_object *box) { return reinterpret_cast<Box *>(box); }
t_object *as_object(Box *box) { return reinterpret_cast<t_object *>(box); }

void loadbang_objects(t_object *patcher) {
  PatcherData *d = patcher_data(patcher);
  if (!d) return;
  t_symbol *loadbang = gensym("loadbang");
  for (Box *b = d->first; b; b = b->next) {
    t_object *object = b->object;
    // A subpatcher box is entered instead of being sent the message itself, so its contents are
    // banged at its place in creation order, before the boxes that follow it.
    if (t_object *inner = subpatcher_inner(object))
      loadbang_objects(inner);
    else if (object && zgetfn(object, loadbang))
      object_method(object, loadbang);
  }
}

}  // namespace

t_object *patcher_new(const std::string &title) {
  auto *x = static_cast<t_jpatcher *>(patcher_create(nullptr, 0, nullptr));
  if (!x) return nullptr;
  x->p_data->title = title;
  return &x->p_ob;
}

PatcherData *patcher_data(t_object *patcher) {
  // The check comes before the cast, so callers may pass null or an object of another class and
  // test the result.
  if (!patcher || !ispatcher(patcher)) return nullptr;
  return reinterpret_cast<t_jpatcher *>(patcher)->p_data;
}

Box *box_add(t_object *patcher, t_object *object, double x, double y) {
  PatcherData *d = patcher_data(patcher);
  ObjectData *od = object_data(object);
  if (!d || !od) return nullptr;
  auto *b = new Box;
  static std::atomic<uint64_t> serials{0};
  b->serial = ++serials;
  b->patcher = patcher;
  b->object = object;
  b->x = x;
  b->y = y;
  b->prev = d->last;
  (d->last ? d->last->next : d->first) = b;
  d->last = b;
  od->box = b;
  return b;
}

Box *box_of(t_object *object) {
  ObjectData *od = object_data(object);
  return od ? static_cast<Box *>(od->box) : nullptr;
}

void patcher_loadbang(t_object *patcher) { loadbang_objects(patcher); }

long patcher_restart_requests() { return restartRequests.load(); }
void patcher_request_restart() { restartRequests.fetch_add(1); }

// "#P" is one binding for the whole process: a thread that binds it while another thread's
// boxes are being made waits until that binding ends. The hold is recursive, for the boxes a
// binding's own boxes make (subpatchers, abstractions), and may be lent whole to other threads
// while its holder waits for them (PatcherBindingLent).
struct BindingHold {
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id holder;
  long depth = 0;

  void take(long levels) {
    std::unique_lock<std::mutex> lock(mutex);
    if (depth > 0 && holder == std::this_thread::get_id()) {
      depth += levels;
      return;
    }
    released.wait(lock, [&] { return depth == 0; });
    holder = std::this_thread::get_id();
    depth = levels;
  }

  bool held_here() {
    std::lock_guard<std::mutex> lock(mutex);
    return depth > 0 && holder == std::this_thread::get_id();
  }

  // Gives up `levels` of this thread's hold (all of them for -1); returns how many it had.
  long give(long levels) {
    std::lock_guard<std::mutex> lock(mutex);
    if (depth == 0 || holder != std::this_thread::get_id()) return 0;
    long had = depth;
    depth = levels < 0 ? 0 : depth - levels;
    if (depth == 0) {
      holder = {};
      released.notify_all();
    }
    return had;
  }
};

static BindingHold &binding_hold() {
  static BindingHold *hold = new BindingHold;
  return *hold;
}

PatcherBinding::PatcherBinding(t_object *patcher) {
  binding_hold().take(1);
  t_symbol *s = patcher_binding_symbol();
  previous_ = s->s_thing;
  s->s_thing = patcher;
}

PatcherBinding::~PatcherBinding() {
  patcher_binding_symbol()->s_thing = previous_;
  binding_hold().give(1);
}

PatcherBindingLent::PatcherBindingLent() {
  // "#P" is this thread's to read only while it holds it.
  patcher_ = binding_hold().held_here() ? patcher_binding_symbol()->s_thing : nullptr;
  levels_ = binding_hold().give(-1);
}

PatcherBindingLent::~PatcherBindingLent() {
  if (levels_ == 0) return;
  binding_hold().take(levels_);
  patcher_binding_symbol()->s_thing = patcher_;
}

t_object *make_in_box(t_object *patcher, const std::vector<t_atom> &atoms, double x, double y,
                      const InertShape *inert, const std::vector<t_atom> *settings) {
  // Bound before the name is resolved, so "#P" is already set while a constructor runs; the
  // destructor restores it on every return path.
  PatcherBinding binding(patcher);
  t_object *object = nullptr;
  if (!atoms.empty() && atoms[0].a_type == A_SYM) {
    t_symbol *name = atoms[0].a_w.w_sym;
    std::vector<t_atom> args(atoms.begin() + 1, atoms.end());
    BoxClass found = resolve_box_class(name);
    switch (found.kind) {
      case BoxClass::Kind::Class:
        // Resolving the name has already loaded the class if needed, so the lookup can find it
        // here. Settings go after the typed arguments, keeping the positions of those unchanged.
        if (settings && class_reads_saved_settings(class_findbyname(CLASS_BOX, name)))
          args.insert(args.end(), settings->begin(), settings->end());
        object = static_cast<t_object *>(
            object_new_typed(CLASS_BOX, name, static_cast<long>(args.size()), args.data()));
        break;
      case BoxClass::Kind::Abstraction:
        object = abstraction_box_new(found.file, found.path, static_cast<long>(args.size()), args.data());
        break;
      case BoxClass::Kind::OutOfScope:
        error("loom: %s is not part of Loom: host the voice patch with patchpool~", name->s_name);
        break;
      case BoxClass::Kind::Unknown:
        error("loom: no such object: %s", name->s_name);
        break;
    }
  } else if (!atoms.empty()) {
    error("loom: no such object: %s", atoms_text(1, atoms.data()).c_str());
  }
  // One fallback serves an unknown name, a leading number, empty atoms and a failed creation
  // alike; without `inert` they all give null.
  if (!object && inert) object = inert_box_new(*inert);
  if (!object) return nullptr;
  // Nothing else holds the object yet, so it is freed here when `patcher` turns out not to be one.
  if (!box_add(patcher, object, x, y)) {
    object_free(object);
    return nullptr;
  }
  return object;
}

short outlet_count(long argc) {
  constexpr long kLongest = std::numeric_limits<short>::max();
  if (argc <= kLongest) return static_cast<short>(std::max(0L, argc));
  error("loom: a message of %ld atoms is cut to its first %ld", argc, kLongest);
  return static_cast<short>(kLongest);
}

void outlet_message(void *outlet, t_symbol *s, long argc, t_atom *argv) {
  if (!outlet || !s) return;
  short n = outlet_count(argc);
  if (s == gensym("bang") && argc == 0)
    outlet_bang(outlet);
  else if (s == gensym("int") && argc == 1 && argv[0].a_type == A_LONG)
    outlet_int(outlet, argv[0].a_w.w_long);
  else if (s == gensym("float") && argc == 1 && argv[0].a_type == A_FLOAT)
    outlet_float(outlet, argv[0].a_w.w_float);
  else if (s == gensym("list"))
    outlet_list(outlet, s, n, argv);
  else
    outlet_anything(outlet, s, n, argv);
}

void register_patcher_classes() {
  patcherClass = class_new("jpatcher", LOOM_METHOD(patcher_create), LOOM_METHOD(patcher_free),
                           sizeof(t_jpatcher), nullptr, A_GIMME, 0);
  class_addmethod(patcherClass, LOOM_METHOD(patcher_getassoc), "getassoc", A_CANT, 0);
  class_addmethod(patcherClass, LOOM_METHOD(patcher_setassoc), "setassoc", A_CANT, 0);
  class_addmethod(patcherClass, LOOM_METHOD(patcher_noedit), "noedit", A_CANT, 0);
  class_addmethod(patcherClass, LOOM_METHOD(patcher_front), "front", A_CANT, 0);
  class_addmethod(patcherClass, LOOM_METHOD(patcher_wclose), "wclose", A_CANT, 0);
  // Registered outside the box name space, so resolve_box_class, which looks in CLASS_BOX, does
  // not find this class for a typed name.
  class_register(CLASS_NOBOX, patcherClass);
  set_free_hook(forget_box);

  register_subpatcher_classes();
}

}  // namespace loom::rt

using namespace loom::rt;

long ispatcher(t_object *x) {
  // The order matters: before registration the answer is 0, and object_valid is asked before
  // o_class is read.
  return patcherClass && x && object_valid(x) && x->o_class == patcherClass ? 1 : 0;
}

void *object_subpatcher(void *x, long *index, void *arg) {
  t_symbol *subpatcher = gensym("subpatcher");
  if (!index || !x || !object_valid(x) || !zgetfn(static_cast<t_object *>(x), subpatcher)) return nullptr;
  void *found = object_method(x, subpatcher, reinterpret_cast<void *>(static_cast<t_int>(*index)), arg);
  // Moving the index on lets a caller start at 0 and repeat the call until it gets null. It stays
  // unchanged when the object has no "subpatcher" method.
  ++*index;
  return found;
}

t_object *jpatcher_get_firstobject(t_object *patcher) {
  PatcherData *d = patcher_data(patcher);
  return d && d->first ? as_object(d->first) : nullptr;
}

t_object *jbox_get_nextobject(t_object *box) {
  return box && as_box(box)->next ? as_object(as_box(box)->next) : nullptr;
}

t_object *jbox_get_object(t_object *box) { return box ? as_box(box)->object : nullptr; }

t_symbol *jbox_get_maxclass(t_object *box) {
  t_object *object = jbox_get_object(box);
  return object ? object_classname(object) : nullptr;
}

t_max_err jpatcher_set_title(t_object *patcher, t_symbol *title) {
  PatcherData *d = patcher_data(patcher);
  if (!d || !title) return MAX_ERR_INVALID_PTR;
  d->title = title->s_name;
  return MAX_ERR_NONE;
}
