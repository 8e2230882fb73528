// A Session: the top patcher, named objects, message delivery, watching, feeding, probing,
// the top chain and logical time, as `loom run`, `loom render` and the test harness use them.
#include "session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "patcher/box_text.h"
#include "patcher/patcher_internal.h"
#include "patcher/path_internal.h"
#include "session_objects.h"

namespace loom::rt {

// State behind the Session's methods. An edit to the patch never touches a compiled chain: it only
// marks it outdated, runChain then skips it, and the next runMainWork builds a new one. Object
// pointers in `names` are borrowed, since the top patcher owns its boxes.
struct Session::Impl {
  LogFn log;
  std::mutex logLock;
  t_object *top = nullptr;
  std::map<std::string, t_object *> names;
  std::vector<t_object *> watchers;                           // hidden objects outside the patcher
  // The key is object and inlet, so a second feed to the same inlet finds its feeder again instead
  // of adding another.
  std::map<std::pair<t_object *, long>, t_object *> feeders;  // by the inlet they feed
  struct Probe {
    t_object *source, *prober;
  };
  std::vector<Probe> probers;
  std::vector<std::string> searchFolders;
  t_dspchain *chain = nullptr;
  bool running = false;
  bool stale = false;  // the patch changed since the chain was compiled
  // The patcher's restart count as of the last compile; any difference from the present count
  // makes the chain outdated.
  long restartsSeen = 0;
  long vectorSize = 64;
  double sampleRate = 44100;
  // Vectors are laid on a grid of logical time from `anchor`, so that samples and time agree.
  double anchor = 0;
  long long vectorsDone = 0;

  // End time in ms of vector k, counted from 0. With 64 samples at 44100 Hz, vector 0 ends about
  // 1.451 ms after `anchor` and vector 99 about 145.125 ms after it. Each end is worked out from
  // k, not added up, so rounding errors do not pile up.
  double vector_end(long long k) const {
    return anchor + static_cast<double>(k + 1) * vectorSize * 1000.0 / sampleRate;
  }
  // Nothing needs marking while audio is off, because dsp() compiles in any case.
  void changed() {
    if (running) stale = true;
  }
  bool chainOutdated() const { return running && (stale || restartsSeen != patcher_restart_requests()); }
  // The result may be null. The flags are cleared even then, so a patch that fails to compile is
  // not tried again on every pass, only after another edit or restart request. The count is read
  // after compiling, so requests made during the compile count as met.
  void compile() {
    if (chain) object_free(chain);
    chain = dspchain_compile(top, vectorSize, std::lround(sampleRate));
    bus_prepare(vectorSize);
    stale = false;
    restartsSeen = patcher_restart_requests();
  }
  t_object *open_patcher(const std::string &file, const std::vector<t_atom> &args);
  // Kept once each, to be taken out of the search path when the Session ends: a script that
  // loads the same patch again and again adds nothing after the first time.
  void add_search_folder(const std::string &folder, SearchRole role) {
    search_path_add(folder, role);
    if (std::find(searchFolders.begin(), searchFolders.end(), folder) == searchFolders.end())
      searchFolders.push_back(folder);
  }
};

namespace {

// Returns false so that a caller can refuse and give its reason in one statement; `why` may be
// null.
bool fail(std::string *why, const std::string &reason) {
  if (why) *why = reason;
  return false;
}

t_object *refuse(std::string *why, const std::string &reason) {
  fail(why, reason);
  return nullptr;
}

bool check_object(t_object *x, std::string *why) {
  return x && object_valid(x) ? true : fail(why, "no such object");
}

// The object is checked first, because counting inlets and naming the class need a live one. With
// two inlets, 0 and 1 pass and 2 is refused.
bool check_inlet(t_object *x, long inlet, std::string *why) {
  if (!check_object(x, why)) return false;
  if (inlet < 0 || inlet >= inlet_count(x))
    return fail(why, std::string(object_classname(x)->s_name) + " has no inlet " + std::to_string(inlet));
  return true;
}

bool check_outlet(t_object *x, long outlet, std::string *why) {
  if (!check_object(x, why)) return false;
  if (outlet < 0 || outlet >= outlet_count(x))
    return fail(why, std::string(object_classname(x)->s_name) + " has no outlet " + std::to_string(outlet));
  return true;
}

// A patcher file named by a path (with a slash) or found by name in the search path.
bool locate_patcher(const std::string &file, std::string &full, std::string *why) {
  // "./a.json" holds a slash and so skips the search path; plain "a.json" is looked for there.
  if (file.find('/') != std::string::npos) {
    full = absolute_name(file);
    // With an error code given, the check reports trouble as "not a file" instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) return fail(why, "no file " + file);
    return true;
  }
  char name[MAX_FILENAME_CHARS];
  char path[MAX_PATH_CHARS];
  // The one extra char is the terminating zero, which the memcpy below copies along with the name.
  if (file.empty() || file.size() + 1 > sizeof name) return fail(why, "bad patcher name " + file);
  std::memcpy(name, file.c_str(), file.size() + 1);
  const t_fourcc types[] = {FOUR_CHAR_CODE("JSON"), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("maxb")};
  short folder = 0;
  t_fourcc type = 0;
  // The order matters: the first call fills in `folder`, which the second turns into a full path.
  if (locatefile_extended(name, &folder, &type, types, 3) != 0 || path_topathname(folder, name, path) != 0)
    return fail(why, "no patcher file " + file + " in the search path");
  full = path;
  return true;
}

}  // namespace

Session::Session(LogFn log) : impl_(std::make_unique<Impl>()) {
  impl_->log = std::move(log);
  Impl *impl = impl_.get();
  // Installed before boot() so that messages logged while booting are heard. The sink keeps a
  // plain pointer to the Impl, so the destructor has to remove it; the lock lets one line through
  // at a time, whichever thread logs.
  set_log_sink([impl](LogKind kind, const std::string &text) {
    std::lock_guard<std::mutex> hold(impl->logLock);
    if (impl->log) impl->log(kind, text);
  });
  boot();
  register_session_classes();
  impl_->top = patcher_new("Untitled");
  impl_->anchor = now_ms();
}

Session::~Session() {
  // The chain goes before the objects it was compiled from. Freeing the top patcher takes the
  // feeders and probers along, as they are boxes in it; watchers are not, so they are freed one by
  // one. The sink is removed last, so that all this can still log.
  if (impl_->chain) object_free(impl_->chain);
  if (impl_->top) object_free(impl_->top);
  for (t_object *w : impl_->watchers) object_free(w);
  for (const std::string &folder : impl_->searchFolders) search_path_remove(folder);
  set_log_sink({});
}

t_object *Session::top() const { return impl_->top; }

// Runtime failures here (no such file, a refused file) are written to the log.
t_object *Session::Impl::open_patcher(const std::string &file, const std::vector<t_atom> &args) {
  std::string full, why;
  if (!locate_patcher(file, full, &why)) {
    error("loom: %s", why.c_str());
    return nullptr;
  }
  char fileName[MAX_FILENAME_CHARS];
  short path = 0;
  if (path_frompathname(full.c_str(), &path, fileName) != 0) {
    error("loom: %s: bad file name", file.c_str());
    return nullptr;
  }
  // Added before loading, so that files lying beside the patch can be found while its boxes are
  // made.
  add_search_folder(std::filesystem::path(full).parent_path().string(), SearchRole::PatchFolder);
  return static_cast<t_object *>(intload(fileName, path, nullptr, static_cast<short>(args.size()),
                                         const_cast<t_atom *>(args.data()), 1));
}

bool Session::loadTop(const std::string &file, const std::vector<t_atom> &args) {
  // The new patcher is loaded before anything old is dropped, so a failure leaves the Session as
  // it was.
  t_object *patcher = impl_->open_patcher(file, args);
  if (!patcher) return false;
  if (impl_->chain) object_free(impl_->chain);
  impl_->chain = nullptr;
  // Audio stays off after this until dsp() is called again.
  impl_->running = false;
  object_free(impl_->top);
  impl_->names.clear();
  // Only the pointers are dropped here: the feeders and probers were boxes of the old top patcher
  // and were freed with it.
  impl_->feeders.clear();
  impl_->probers.clear();
  impl_->top = patcher;
  return true;
}

t_object *Session::make(const std::string &name, const std::string &boxText, std::string *why) {
  std::vector<t_atom> atoms;
  // Cleared first, so that an empty reason on a null result means the runtime refused and the log
  // has the cause.
  if (why) why->clear();
  if (!name.empty() && impl_->names.count(name)) return refuse(why, "the name " + name + " is taken");
  if (!parse_atoms(boxText, atoms, why)) return nullptr;
  if (atoms.empty()) return refuse(why, "no class given");
  // With three names taken the box lands at x = 30. Unnamed objects do not move the position on.
  double x = static_cast<double>(impl_->names.size()) * 10.0;
  t_object *object = make_in_box(impl_->top, atoms, x, 0, nullptr);
  if (!object) return nullptr;  // the log says why
  if (!name.empty()) impl_->names[name] = object;
  impl_->changed();
  return object;
}

t_object *Session::load(const std::string &name, const std::string &file, const std::vector<t_atom> &args,
                        std::string *why) {
  if (why) why->clear();
  if (!name.empty() && impl_->names.count(name)) return refuse(why, "the name " + name + " is taken");
  t_object *patcher = impl_->open_patcher(file, args);
  if (!patcher) return nullptr;
  t_object *box = subpatcher_box_new(patcher);
  if (!box || !box_add(impl_->top, box, static_cast<double>(impl_->names.size()) * 10.0, 0)) {
    if (box) object_free(box);
    error("loom: %s: no box for it", file.c_str());
    return nullptr;
  }
  // The name stands for the box, not the patcher inside it; find() steps inside through
  // subpatcher_inner.
  if (!name.empty()) impl_->names[name] = box;
  impl_->changed();
  return box;
}

// Whole names win over dotted paths. For "a.b.c" it tries the name "a.b.c", then box "b.c" inside
// "a", then box "c" inside "a.b", and last a box of the top patcher.
t_object *Session::find(const std::string &name) const {
  auto at = impl_->names.find(name);
  if (at != impl_->names.end()) return at->second;
  for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
    at = impl_->names.find(name.substr(0, dot));
    t_object *inner = at == impl_->names.end() ? nullptr : subpatcher_inner(at->second);
    if (t_object *found = inner ? find_box(inner, name.substr(dot + 1)) : nullptr) return found;
  }
  return find_box(impl_->top, name);  // a box of a patch loaded as the top patcher
}

std::string Session::label(t_object *x) const {
  for (const auto &[name, object] : impl_->names)
    if (object == x) return name;
  t_symbol *c = x ? object_classname(x) : nullptr;
  return c ? c->s_name : "?";
}

// The feeders and probes of an object go with it.
void Session::free(t_object *x) {
  if (!x || !object_valid(x)) return;
  // The name goes too, so that find() cannot hand out a dead pointer and the name can be used
  // again.
  for (auto at = impl_->names.begin(); at != impl_->names.end();)
    at = at->second == x ? impl_->names.erase(at) : std::next(at);
  for (auto at = impl_->feeders.begin(); at != impl_->feeders.end();) {
    if (at->first.first != x) {
      ++at;
      continue;
    }
    object_free(at->second);
    at = impl_->feeders.erase(at);
  }
  auto &probers = impl_->probers;
  for (auto at = probers.begin(); at != probers.end();) {
    if (at->source != x) {
      ++at;
      continue;
    }
    object_free(at->prober);
    at = probers.erase(at);
  }
  object_free(x);
  // While audio runs, this keeps runChain off the old chain, which may still refer to the freed
  // object.
  impl_->changed();
}

bool Session::connect(t_object *from, long outlet, t_object *to, long inlet, std::string *why) {
  if (!check_outlet(from, outlet, why) || !check_inlet(to, inlet, why)) return false;
  // A refused connection returns before changed(), so it costs no new compile.
  if (!rt::connect(from, outlet, to, inlet, why)) return false;
  impl_->changed();
  return true;
}

bool Session::disconnect(t_object *from, long outlet, t_object *to, long inlet, std::string *why) {
  if (!check_outlet(from, outlet, why) || !check_inlet(to, inlet, why)) return false;
  // The result is true whether or not there was such a connection to remove.
  rt::disconnect(from, outlet, to, inlet);
  impl_->changed();
  return true;
}

bool Session::send(t_object *x, long inlet, t_symbol *s, long argc, t_atom *argv, std::string *why) {
  if (!check_inlet(x, inlet, why)) return false;
  deliver(x, inlet, s, argc, argv);
  return true;
}

bool Session::sched(t_object *x, long inlet, t_symbol *s, long argc, t_atom *argv, std::string *why) {
  if (!check_inlet(x, inlet, why)) return false;
  // The lambda captures by reference, so it relies on run_on_scheduler finishing the call before
  // it returns.
  run_on_scheduler([&] { deliver(x, inlet, s, argc, argv); });
  return true;
}

bool Session::watch(t_object *x, long outlet, WatchFn fn, std::string *why) {
  if (!check_outlet(x, outlet, why)) return false;
  t_object *watcher = watcher_new(std::move(fn));
  if (!watcher) return fail(why, "no watcher");
  // The watcher is connected without being put in the patcher, and the chain is not marked
  // outdated.
  if (!rt::connect(x, outlet, watcher, 0, why)) {
    object_free(watcher);
    return false;
  }
  impl_->watchers.push_back(watcher);
  return true;
}

bool Session::feed(t_object *x, long inlet, const std::vector<float> &values, std::string *why) {
  if (!check_inlet(x, inlet, why)) return false;
  if (values.empty()) return fail(why, "no values to feed");
  // A subpatcher box is let through even if its inlet is not marked as signal; the connection
  // below then decides.
  if (!is_signal_inlet(x, inlet) && !subpatcher_inner(x))
    return fail(why, std::string(object_classname(x)->s_name) + " inlet " + std::to_string(inlet) +
                         " takes no signal");
  auto known = impl_->feeders.find({x, inlet});
  t_object *feeder = known == impl_->feeders.end() ? nullptr : known->second;
  if (!feeder) {
    std::string reason = "no feeder could be made";
    feeder = feeder_new();
    // If any step fails the feeder is freed again. `reason` keeps its first text unless connect
    // replaces it.
    if (!feeder || !box_add(impl_->top, feeder, -1, -1) || !rt::connect(feeder, 0, x, inlet, &reason)) {
      if (feeder) object_free(feeder);
      return fail(why, reason);
    }
    impl_->feeders[{x, inlet}] = feeder;
    impl_->changed();
  }
  // Reached for new and known feeders alike; for a known one only the values change, and no
  // compile is needed.
  feeder_set(feeder, values);
  return true;
}

bool Session::probe(t_object *x, long outlet, ProbeFn fn, std::string *why) {
  if (!check_outlet(x, outlet, why)) return false;
  std::vector<Connection> feeds;
  // An outlet that is not a signal outlet itself still passes if signal_relay accepts it.
  if (!is_signal_outlet(x, outlet) && !signal_relay(x, outlet, feeds))
    return fail(why, std::string(object_classname(x)->s_name) + " outlet " + std::to_string(outlet) +
                         " is no signal outlet");
  std::string reason = "no probe could be made";
  t_object *prober = prober_new(std::move(fn));
  if (!prober || !box_add(impl_->top, prober, -1, -1) || !rt::connect(x, outlet, prober, 0, &reason)) {
    if (prober) object_free(prober);
    return fail(why, reason);
  }
  // Stored with its source so that free() can find it. Each call adds a prober, so one outlet may
  // have several.
  impl_->probers.push_back({x, prober});
  impl_->changed();
  return true;
}

bool Session::dsp(long vectorSize, double sampleRate, std::string *why) {
  if (vectorSize < 1 || vectorSize > 8192) return fail(why, "vector size must be 1 to 8192");
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(sampleRate >= 1 && sampleRate <= 1e6)) return fail(why, "sample rate must be 1 to 1000000");
  // Size and rate must be set before compile(), which reads them. The grid starts afresh at the
  // present time, while a refused size or rate above leaves a running chain untouched.
  impl_->vectorSize = vectorSize;
  impl_->sampleRate = sampleRate;
  impl_->anchor = now_ms();
  impl_->vectorsDone = 0;
  impl_->compile();
  impl_->running = impl_->chain != nullptr;
  if (why) why->clear();
  return impl_->running;  // a chain that does not compile is reported by the compiler
}

bool Session::running() const { return impl_->running; }
long Session::vectorSize() const { return impl_->vectorSize; }
double Session::sampleRate() const { return impl_->sampleRate; }

// Clocks come first so that their messages take effect in the vector they fall in, and main work
// comes before the chain so that an edited patch is compiled in time. Without audio this still
// moves time on, by the current vector size and rate.
void Session::tick(long vectors) {
  for (long i = 0; i < vectors; ++i) {
    fireClocks();
    runMainWork();
    runChain();
  }
}

// Does not count the vector; runChain does. Called twice with no runChain between, it aims at the
// same end time again.
void Session::fireClocks() {
  Impl &s = *impl_;
  // If vector 10 should end at 15.96 ms but the time is already 20 ms, the grid restarts at 20 and
  // the next vector ends at about 21.45 ms.
  if (s.vector_end(s.vectorsDone) < now_ms()) {  // time was moved past the grid by other means
    s.anchor = now_ms();
    s.vectorsDone = 0;
  }
  advance_to(s.vector_end(s.vectorsDone));
}

bool Session::mainWorkPending() const { return main_queue_pending() || impl_->chainOutdated(); }

void Session::runMainWork() {
  // The queue runs first because its messages may edit the patch; one compile then covers those
  // edits.
  run_main_queue();
  if (impl_->chainOutdated()) impl_->compile();
}

void Session::runChain() {
  Impl &s = *impl_;
  if (s.running) {
    // Begun even when the chain is skipped, so that the output buses do not repeat the last
    // vector.
    bus_begin_vector();
    if (!s.chainOutdated()) {
      if (s.chain) dspchain_tick(s.chain);
      // After the tick, since each prober hands over the vector it has just received. A skipped
      // vector gives probes nothing.
      for (const Impl::Probe &p : s.probers) prober_flush(p.prober);
    }
  }
  // Counted even when silent or with audio off, so that the grid keeps step with the clocks.
  ++s.vectorsDone;
}

void Session::wait(double ms) {
  // At 48000 Hz with 64 samples a vector lasts 1.333 ms: from the grid's start, wait(4) runs three
  // vectors, while wait(2) runs one and leaves the second for later. The 1e-9 lets a vector ending
  // right at the target count despite rounding. Negative waits count as 0.
  double target = now_ms() + std::max(0.0, ms);
  while (impl_->vector_end(impl_->vectorsDone) <= target + 1e-9) tick(1);
  // Fires the clocks left between the last whole vector and the target.
  advance_to(target);
  // Settle what the clocks queued; a loop through defer or deferlow never settles, so the
  // passes are bounded and the loop is left to run on with the vectors that follow.
  constexpr int kSettlePasses = 4096;
  if (!settle_main_queue(kSettlePasses))
    error("loom: deferred messages still queued after %d passes: a loop through defer or deferlow?",
          kSettlePasses);
}

double Session::now() const { return now_ms(); }

void Session::addSearchFolder(const std::string &folder) {
  impl_->add_search_folder(folder, SearchRole::UserFolder);
}

std::string Session::logText(LogKind kind, const std::string &text) {
  switch (kind) {
    case LogKind::Post:
      return "post: " + text;
    case LogKind::Error:
      return "error: " + text;
    case LogKind::Window:
      return "window: " + text;
    case LogKind::Debug:
      return "debug: " + text;
  }
  // Reached only by a kind outside the four cases, whose text gets no prefix.
  return text;
}

}  // namespace loom::rt
