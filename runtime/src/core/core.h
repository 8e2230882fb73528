// Internals shared by the core files of the runtime: the class record, method entries with
// their prepared calls, attributes, the standard selectors and the bookkeeping that object
// teardown needs from each core file. Not part of the module interface.
#pragma once

#include <ffi.h>

#include <cstdarg>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime.h"

namespace loom::rt {

// Most typed arguments a method or a creation function may take.
constexpr int kMaxTypedArgs = 10;
// Pointer-sized words that object_method passes on.
constexpr int kMethodWords = 8;

// One registered method (or a class's creation function) with its libffi call description.
struct MethodEntry {
  t_symbol *name = nullptr;
  method fn = nullptr;
  std::vector<short> types;  // as registered, without the terminating 0
  bool withObject = true;    // false for creation functions: no object argument first
  bool cant = false;         // A_CANT: object_method/getfn only
  bool gimme = false;
  bool takesFloat = false;
  std::vector<ffi_type *> ffiTypes;
  ffi_cif cif{};
};

// Fills ffiTypes and cif; false (and the reason in *why) for a type list that cannot be called.
bool prepare_method(MethodEntry &m, std::string *why);

struct Attribute {
  t_symbol *name;
  t_symbol *type;  // "long", "char", "float32", "float64", "symbol"/"sym"
  long offset;
  method get;  // kept for the interface; Loom reads attributes from the record itself
  attr_setter set;
  bool clipMin = false, clipMax = false;
  double min = 0, max = 0;
};

struct Syms {
  t_symbol *empty, *bang, *int_, *float_, *list, *anything, *box, *nobox, *signal;
};
const Syms &syms();

// Function pointer casts go through the plain function type, which the cast check accepts.
template <typename To, typename From>
To fn_cast(From f) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f));
}

// Float to 32-bit integer toward zero, saturating; NaN gives 0.
t_atom_long float_to_long(double f);
// printf into a string of any length.
std::string vformat(const char *fmt, va_list ap);

}  // namespace loom::rt

struct _class {
  t_symbol *name;
  method mfree;
  long size;
  loom::rt::MethodEntry creator;
  std::unordered_map<t_symbol *, loom::rt::MethodEntry *> methods;
  std::unordered_map<t_symbol *, loom::rt::Attribute *> attrs;
  long obexOffset = 0;  // recorded; attributes live in the record, so the slot stays null
  // Fallback targets, looked up once when methods are added.
  loom::rt::MethodEntry *mInt = nullptr, *mFloat = nullptr, *mList = nullptr, *mAnything = nullptr;
};

namespace loom::rt {

// ---- dispatch (dispatch.cpp) ---------------------------------------------------
// Coerces argv to m's types and calls it. `x` is the object (null for creation functions);
// `s` is the selector handed to A_GIMME functions. On bad arguments logs and returns false.
bool call_typed(const MethodEntry &m, t_class *c, void *x, t_symbol *s, long argc, const t_atom *argv,
                void **result);
// Finds what handles s for x, with the fallbacks a message at an inlet gets, and calls it.
// False when nothing understands it or the arguments were refused (both logged).
bool dispatch(t_object *x, t_symbol *s, long argc, t_atom *argv, void **result);
// The typed creation of an instance of c (object_new_typed, newinstance).
void *create_instance(t_class *c, long argc, const t_atom *argv);
// Sets attribute a of x from atoms, through the clip filter and the attribute's setter.
t_max_err attribute_set(void *x, Attribute *a, long argc, const t_atom *argv);
size_t attribute_width(const t_symbol *type);  // bytes of a field of that type, 0 when unknown

// ---- object records (record_pool.cpp) -------------------------------------------
// Zeroed, 16-byte aligned memory for an object record of `size` bytes, made in order from
// slabs; record_free takes the same size back.
void *record_alloc(size_t size);
void record_free(void *record, size_t size);

// ---- objects (objects.cpp) ------------------------------------------------------
inline ObjectData *data_of(t_object *x) { return static_cast<ObjectData *>(x->o_runtime); }
void log_object_error(t_object *x, const std::string &text);  // "CLASS: text", or text alone

// ---- inlets and outlets (inlets.cpp, outlets.cpp, connections.cpp) -----------
// Inlets and outlets are freed through object_free like objects. These claim the pointer
// when it is one of theirs and free it; false otherwise.
bool free_if_inlet(void *p);
bool free_if_ownerless_outlet(void *p);
// Called while an object is freed: drops every cord and forward into and out of it.
void teardown_ports(t_object *x);
// Bookkeeping of cords into x when one of its inlets is inserted at `index` or removed.
void shift_incoming(t_object *x, long index, long delta);
void drop_incoming(t_object *x, long inlet);
void forget_outlet(Outlet *o);
void forget_inlets(
    t_object *x);  // deletes every inlet of x  // drops every cord and forward of o, then deletes it
// Bumped by every change of cords, forwards, inlets, outlets or objects: a delivery that
// sees it move re-checks what it is about to touch.
uint64_t topology_generation();
void topology_changed();
bool outlet_alive(Outlet *o);
// What o sends to now (null for nothing), on any thread, while other threads may change it: it
// stays whole until this thread calls end_fanout_read, which it does before reading another.
const Fanout *read_fanout(Outlet *o);
void end_fanout_read();
// Whether the cord, or the forward, is still made now (read under the lock that changes them).
bool cord_made(Outlet *o, const Connection &c);
bool forward_made(Outlet *o, Outlet *f);

// One message arriving from outside the patch (a delivery that no outlet makes, a clock
// firing, a deferred call): everything it sets off counts against one bound of deliveries,
// however often the sending returns to the outermost level in between.
class EventScope {
 public:
  EventScope();
  ~EventScope();
  EventScope(const EventScope &) = delete;
  EventScope &operator=(const EventScope &) = delete;

 private:
  bool outermost_;
};

// ---- attachments (attachments.cpp) ------------------------------------------------
void detach_everywhere(void *x);  // as a client and as a server, while x is freed

// ---- time (sched.cpp) -----------------------------------------------------------
void cancel_pending(void *obj);  // drops deferred and scheduled work for obj, unsets its clocks
void become_main_context();      // the boot thread

// ---- registration (objects.cpp, classes.cpp) -------------------------------------
void unregister_all(void *x);
bool booting();

}  // namespace loom::rt
