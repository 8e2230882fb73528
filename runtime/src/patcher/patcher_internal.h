// What the patcher files of the runtime offer one another and the Session: patcher and box
// records, making objects in boxes, the subpatcher box and the message helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime.h"

namespace loom::rt {

// A box: the place of one object in a patcher. Boxes are the runtime's own records, linked
// in creation order; the zeroed object header in front keeps them from passing for objects.
struct Box {
  t_object header{};
  t_object *patcher = nullptr;
  t_object *object = nullptr;
  double x = 0, y = 0;  // position, for the left-to-right order of inlet and outlet boxes
  // What a patch file said of the box (empty for boxes made otherwise): its "id", its
  // scripting name ("varname") and what it asked for (an object box's text, else its class).
  std::string id, varname, text;
  // Unique for the run and never reused, so a record can name a box that may be gone since.
  uint64_t serial = 0;
  Box *prev = nullptr, *next = nullptr;
};

struct PatcherData {
  Box *first = nullptr, *last = nullptr;
  std::string title;
  std::string fileName;  // empty for patchers made in memory
  short path = 0;
  bool open = false;  // the headless window's state
  long noedit = 0;
  t_object *assoc = nullptr;
  std::vector<t_atom> args;  // what #1..#9 stood for
};

// ---- patchers (patcher.cpp) -------------------------------------------------------
t_object *patcher_new(const std::string &title);
PatcherData *patcher_data(t_object *patcher);  // null when `patcher` is none
// Puts `object` in a new box at the end of `patcher`; returns the box.
Box *box_add(t_object *patcher, t_object *object, double x, double y);
Box *box_of(t_object *object);      // the box an object sits in, or null
bool box_is_inert(const Box *box);  // holds the inert object left where a class is missing
// Sends "loadbang" to every object of `patcher` and of its subpatcher boxes that has the method.
void patcher_loadbang(t_object *patcher);
// Counts loads that asked for processing to restart (z_dsp_setloadupdate on).
long patcher_restart_requests();
void patcher_request_restart();

// While one lives, "#P" names `patcher`; the earlier binding comes back afterwards. Another
// thread's binding waits until this one ends, so that boxes made there find their own patcher.
class PatcherBinding {
 public:
  explicit PatcherBinding(t_object *patcher);
  ~PatcherBinding();
  PatcherBinding(const PatcherBinding &) = delete;
  PatcherBinding &operator=(const PatcherBinding &) = delete;

 private:
  t_object *previous_;
};

// While one lives, the thread's hold on "#P" (if it has one) is lent out, so that other threads
// may make boxes while this one waits for them; it is taken back, naming the same patcher,
// when it ends. Nothing of this thread may read "#P" or make a box meanwhile.
class PatcherBindingLent {
 public:
  PatcherBindingLent();
  ~PatcherBindingLent();
  PatcherBindingLent(const PatcherBindingLent &) = delete;
  PatcherBindingLent &operator=(const PatcherBindingLent &) = delete;

 private:
  t_object *patcher_;
  long levels_;
};

// Makes the object that box atoms describe (class name first) inside `patcher`, as typing
// them into an object box would, and puts it in a box at (x, y). An unknown class (logged as
// "loom: no such object: NAME") or a failed creation gives null, or, with `inert`, an inert
// box of inlets and outlets that takes every message and does nothing.
struct InertShape {
  long inlets = 1, outlets = 0;
};
// `settings` ("@name values..." that a patch file saved for an interface box) follow the
// arguments when the class reads them (class_reads_saved_settings); others are made without.
t_object *make_in_box(t_object *patcher, const std::vector<t_atom> &atoms, double x, double y,
                      const InertShape *inert, const std::vector<t_atom> *settings = nullptr);

// ---- box classes (box_class.cpp) --------------------------------------------------------
struct BoxClass {
  enum class Kind { Class, Abstraction, OutOfScope, Unknown } kind = Kind::Unknown;
  std::string file;  // an abstraction's patcher file, found in folder `path`
  short path = 0;
};
// The one place that decides what a box's class name stands for: a class (loading its module
// when needed), else a patcher file on the search path (an abstraction), else `poly~`, which
// Loom leaves to patchpool~, else nothing.
BoxClass resolve_box_class(t_symbol *name);
// A patcher file by name: the name itself when it ends in .maxpat, .maxhelp or .json,
// otherwise NAME.maxpat, then NAME.maxhelp, then NAME.json. False when there is none.
bool find_patcher_file(const std::string &name, std::string &file, short &path);

// ---- patcher files (patcher_loader.cpp) ---------------------------------------------------
// Loads a patcher file as a new patcher, #1..#9 standing for argv and #0 for a name unique to
// this load. A file already being loaded on this thread (a patch that contains itself) is
// refused with the chain of files named. With `loadbang`, its objects are sent "loadbang"
// once it is built. Null (the reason logged) when the file cannot be loaded.
t_object *load_patcher_file(const std::string &file, short path, long argc, const t_atom *argv,
                            bool loadbang);
// A subpatcher box around a patcher file loaded as above (an abstraction or a bpatcher); its
// objects are sent "loadbang" at once unless a file around it is loading, which sends it to
// all of its boxes at the end.
t_object *abstraction_box_new(const std::string &file, short path, long argc, const t_atom *argv);

// ---- patcher box classes ------------------------------------------------------------
void register_subpatcher_classes();  // p, inlet, outlet

// A subpatcher box around `inner` (which it then owns): one inlet per `inlet` box and one
// outlet per `outlet` box inside, in left-to-right order of their positions.
t_object *subpatcher_box_new(t_object *inner);
t_object *subpatcher_inner(t_object *x);  // the patcher inside a subpatcher box, else null
t_object *inert_box_new(const InertShape &shape);
t_object *comment_new();

// Sends a message out of an outlet with the call its selector calls for (bang, int, float,
// list, or anything).
void outlet_message(void *outlet, t_symbol *s, long argc, t_atom *argv);
// The count of atoms an outlet call can carry (a short, as in Max): a longer message is cut
// to the first 32767, with an error in the log, rather than wrapped to a wrong length.
short outlet_count(long argc);

}  // namespace loom::rt
