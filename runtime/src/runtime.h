// What the layers of the runtime offer one another (not part of the module interface).
//
// Each layer is a folder of runtime/src:
//   core     objects, classes, dispatch, inlets, outlets, log, time, modules, system services
//   dsp      signal chains, signal objects, the dac~/adc~ buses
//   patcher  patchers and boxes, patcher files, box text, paths, subpatcher boxes
//   objects  the built-in classes (metro, print, message boxes, buffer~, dac~ ...)
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "loom/loom.h"

namespace loom::rt {

// ---- boot ---------------------------------------------------------------------
// Once per process, on the thread that becomes the main context: registers the built-in
// classes of every layer. Later calls do nothing.
void boot();
void register_dsp_classes();      // dsp layer
void register_patcher_classes();  // patcher layer
void register_object_classes();   // objects layer

// ---- log (core) ---------------------------------------------------------------
enum class LogKind { Post, Error, Window, Debug };
using LogSink = std::function<void(LogKind, const std::string &)>;
void set_log_sink(LogSink sink);  // an empty sink writes to standard error
void log_line(LogKind kind, const std::string &text);
void set_debug(bool on);          // whether Debug lines reach the sink
std::string format_float(double f);  // shortest text that reads back as the same 32-bit float
std::string atoms_text(long argc, const t_atom *argv);  // "1 2.5 foo"

// ---- modules (core) -----------------------------------------------------------
void add_module_path(const std::string &folder);
std::vector<std::string> module_class_names();  // every <class>.so in the module paths, sorted
std::vector<std::string> builtin_class_names(); // sorted
std::string module_file(const std::string &className);  // the loaded module's file, else empty
// The selectors a class takes as messages (its methods that are not A_CANT), sorted.
std::vector<t_symbol *> class_message_selectors(t_class *c);
// Finds a registered class, loading its module when it is not yet known. Null (with
// "loom: no such object: NAME" in the log) when there is none.
t_class *find_class_loading(t_symbol *name_space, t_symbol *name);
// The same; `report` says whether a missing class is logged.
t_class *find_class_loading(t_symbol *name_space, t_symbol *name, bool report);
// Whether a box of class c is given what a patch file saved for it as "@name value"
// arguments: built-in classes whose creation takes any arguments (A_GIMME). Module classes
// are made with none, as they were before: Max hands saved attributes to an object through
// its box's dictionary, not as arguments, so a module's attribute parser would refuse them.
bool class_reads_saved_settings(const t_class *c);

// What `loom help` shows of a class: its creation arguments, messages and attributes from
// its tables, and the inlets and outlets (with their assist texts) of an instance made with
// the given arguments.
struct ClassPort {
  bool signal = false;
  std::string assist;  // empty when the class gives none
};
struct ClassMessage {
  std::string selector;
  std::vector<short> types;  // argument type codes as registered
};
struct ClassDescription {
  std::string name;
  std::string module;  // the module file; empty for a built-in class
  std::vector<short> creation;  // creation argument type codes
  std::vector<ClassMessage> messages;  // by selector; A_CANT methods are not messages
  std::vector<std::string> attributes;
  bool instance = false;  // whether an instance could be made for the ports below
  std::vector<ClassPort> inlets, outlets;
};
// False (logged as "loom: no such object: NAME") when no class of that name can be found.
bool describe_class(const std::string &name, const std::vector<t_atom> &args, ClassDescription &out);
// "int", "float", "symbol", "int (optional)", "any list"...: an argument type code, or an atom's
// type ("nothing" for A_NOTHING).
std::string type_code_name(short type);
// ---- files read (core) --------------------------------------------------------
// Every file opened with loom_open_regular_file is remembered by its identity, so that a tool
// writing a file can refuse to write over one that was read. The name under which a file that
// is the same file as `name` was read, or empty when none was (or `name` does not exist).
std::string file_read_as(const std::string &name);

// ---- objects, inlets, outlets (core) ------------------------------------------
struct Connection {
  t_object *to;
  long inlet;
};

struct Outlet;

// What an outlet sends to, as one immutable record.
struct Fanout {
  std::vector<Connection> connections;
  std::vector<Outlet *> forwards;
};

struct Outlet {
  t_object *owner;
  t_symbol *type;  // "signal", a message type, or null
  bool signal;
  // Changed only under the lock of connections.cpp, and read by code that holds it or runs
  // on the thread that changes them.
  std::vector<Connection> connections{};  // in the order they were made
  std::vector<Outlet *> forwards{};       // outlet_add targets
  // What a send reads, on any thread, while the main thread may be connecting the cords: a
  // copy of the two lists, replaced whole (null while both are empty) whenever they change. A
  // replaced copy is kept in `retired` while a thread may still be reading it.
  std::atomic<const Fanout *> published{nullptr};
  std::vector<const Fanout *> retired{};
};

enum class InletKind { Main, Signal, Proxy, Int, Float, Typed };

struct Inlet {
  t_object *owner;
  InletKind kind;
  long number;      // proxy id, or N of "inN"/"ftN"
  t_symbol *type;   // for Typed inlets (inlet_new): the accepted message, null for all
  long *stuffloc;   // proxy_new's location
};

struct ObjectData {
  std::vector<Inlet *> inlets;    // left to right
  std::vector<Outlet *> outlets;  // left to right
  long currentInlet = 0;          // what proxy_getinlet answers
  long signalInlets = 0;          // from z_dsp_setup
  void *box = nullptr;            // the patcher layer's box, when the object sits in one
};

ObjectData *object_data(t_object *x);  // null for a dead object
long inlet_count(t_object *x);
long outlet_count(t_object *x);
bool is_signal_inlet(t_object *x, long inlet);
bool is_signal_outlet(t_object *x, long outlet);
Outlet *outlet_at(t_object *x, long outlet);
// A patch cord. False (and *why set) for a bad outlet or inlet number.
bool connect(t_object *from, long outlet, t_object *to, long inlet, std::string *why);
void disconnect(t_object *from, long outlet, t_object *to, long inlet);
// A message arriving at an inlet, as a patch cord delivers it.
void deliver(t_object *to, long inlet, t_symbol *s, long argc, t_atom *argv);
// Called by object_free before the object's record goes, so the patcher layer drops its box.
void set_free_hook(void (*hook)(t_object *x));
// Every live object, in creation order.
std::vector<t_object *> live_objects();

// ---- time and contexts (core) -------------------------------------------------
double now_ms();
// Fires every clock and scheduled delivery due up to `ms` on the scheduler context, in time
// order (ties in the order they were set), then sets the time to `ms`.
void advance_to(double ms);
// Runs one pass of the main-context queue: the work queued before the pass began, not work
// queued while it runs.
void run_main_queue();
// Runs passes until nothing is queued, at most `most` of them; false if work is still queued.
bool settle_main_queue(int most);
bool main_queue_pending();  // whether main-context work is waiting
void run_on_scheduler(const std::function<void()> &fn);  // fn with isr() true

// ---- signal buses (dsp) -------------------------------------------------------
long dac_channel_count();           // the highest channel of any live dac~, 0 when none
long adc_channel_count();           // the highest channel of any live adc~, 0 when none
// Sizes the dac~ bus for every claimed channel, allocating; main context, with the chain.
void bus_prepare(long vectorSize);
void bus_begin_vector();  // clears the dac~ bus before a tick; never allocates or locks
const float *dac_bus(long channel);      // 1-based; what reached dac~ in the last tick
void set_adc_input(long channel, const float *samples, long n);  // what adc~ reads next tick
bool load_update();  // z_dsp_setloadupdate's setting: whether loading a patcher restarts processing

// ---- patchers (patcher) -------------------------------------------------------
// Subpatcher signal pass-through: when outlet `outlet` of `x` only relays signals (an `inlet`
// box inside a subpatcher, or a subpatcher box's outlet), fills `feeds` with the inlets whose
// incoming signals it carries and returns true.
bool signal_relay(t_object *x, long outlet, std::vector<Connection> &feeds);

// The object in the box that `path` names inside `patcher`: a box's scripting name ("varname")
// or its id ("obj-12"), and through subpatchers and abstractions "SUB.BOX", "SUB.SUB.BOX".
// Null when there is none.
t_object *find_box(t_object *patcher, const std::string &path);

// The boxes of one patch file (its subpatchers included) and those left inert, grouped by the
// class they asked for in the order first met, with their box ids (a subpatcher's as
// "obj-4.obj-1", the name find_box takes).
struct InertClass {
  std::string name;
  std::vector<std::string> ids;
};
struct PatchFileBoxes {
  std::string file;
  long boxes = 0;
  std::vector<InertClass> inert;
};
// One entry for the file of `patcher` (a patcher, or a subpatcher box around one), then one for
// each other file loaded inside it (abstractions, bpatchers), each file once.
std::vector<PatchFileBoxes> inert_boxes(t_object *patcher);
// "FILE: 12 boxes, none inert" or "FILE: 12 boxes, 3 inert: ezdac~ (obj-12), gain~ ×2 (obj-3,
// obj-7)", as the loader and the tool tell it.
std::string patch_file_report(const PatchFileBoxes &file);

}  // namespace loom::rt
