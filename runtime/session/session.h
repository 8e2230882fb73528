// A Session: one headless run of the runtime, shared by the `loom` tool and the test harness.
// It owns a top patcher, makes named objects in it from box text, connects, delivers messages
// on either context, watches outlets, feeds and probes signals through small hidden objects,
// compiles and ticks the top patcher's chain, moves logical time, and hands the log on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime.h"

namespace loom::rt {

class Session {
 public:
  using LogFn = std::function<void(LogKind, const std::string &)>;
  using WatchFn = std::function<void(const std::string &message)>;  // "int 5", "list 1 2", "bang"
  using ProbeFn = std::function<void(const float *samples, long n)>;

  // Boots the runtime if needed, makes an empty top patcher and sends every log line to `log`.
  explicit Session(LogFn log);
  ~Session();  // frees the chain, every object of the top patcher and the hidden objects
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  t_object *top() const;
  // Replaces the (still empty) top patcher with a patcher file; false (logged) if it will not load.
  bool loadTop(const std::string &file, const std::vector<t_atom> &args);

  // Objects of the top patcher; `name` may be empty. Null when nothing was made: *why then
  // tells what was wrong with the call (a name that is taken, unreadable text) or is empty when
  // the runtime refused (an unknown class, a file that will not load), which the log tells.
  t_object *make(const std::string &name, const std::string &boxText, std::string *why);
  // Loads a patcher file (a path, or a name found in the search path) as a subpatcher box.
  t_object *load(const std::string &name, const std::string &file, const std::vector<t_atom> &args,
                 std::string *why);
  // The object of that name, or a box inside a loaded patch: "NAME.BOX", "NAME.SUB.BOX" (BOX a
  // scripting name or a box id), or "BOX" in a patch loaded as the top patcher. Null for none.
  t_object *find(const std::string &name) const;
  std::string label(t_object *x) const;           // its name, or its class name
  void free(t_object *x);

  bool connect(t_object *from, long outlet, t_object *to, long inlet, std::string *why);
  bool disconnect(t_object *from, long outlet, t_object *to, long inlet, std::string *why);
  bool send(t_object *x, long inlet, t_symbol *s, long argc, t_atom *argv, std::string *why);  // main context
  bool sched(t_object *x, long inlet, t_symbol *s, long argc, t_atom *argv, std::string *why);  // scheduler

  bool watch(t_object *x, long outlet, WatchFn fn, std::string *why);
  // Values for a signal inlet's next samples; the last one then holds.
  bool feed(t_object *x, long inlet, const std::vector<float> &values, std::string *why);
  bool probe(t_object *x, long outlet, ProbeFn fn, std::string *why);

  // Compiles the top patcher's chain and starts processing. False when it cannot: *why tells
  // of a bad size or rate, and is empty when the chain would not compile (the log says why).
  bool dsp(long vectorSize, double sampleRate, std::string *why);
  bool running() const;
  long vectorSize() const;
  double sampleRate() const;
  // Per vector: clocks due by the vector's end, then main-context work, then the chain.
  void tick(long vectors = 1);
  // The three parts of tick(1), for a live driver that runs the clocks and the chain on the
  // audio thread and main-context work on the main thread (never both at once).
  void fireClocks();           // the clocks due by the end of the next vector (scheduler)
  bool mainWorkPending() const;  // queued main-context work, or a chain to be compiled again
  void runMainWork();            // one pass of that work, then the chain compiled again if the patch changed
  // The chain for the next vector, or silence while it waits to be compiled again; never
  // compiles, allocates or locks, so that an audio callback may call it.
  void runChain();
  // Moves logical time on by `ms`, running every vector that ends by then, then runs passes of
  // main-context work until none is queued (at most 4096; a loop that never settles is logged).
  void wait(double ms);
  double now() const;

  // A folder searched for files for the Session's life (--path, a test's own folder).
  void addSearchFolder(const std::string &folder);

  // The text of a log line as the tool prints it: "post: TEXT", "error: TEXT", "window: TEXT".
  static std::string logText(LogKind kind, const std::string &text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace loom::rt
