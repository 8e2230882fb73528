// The test harness: boots the runtime in-process with the build's modules, makes objects from
// box text in a fresh top patcher, sends messages, watches outlets, feeds and probes signals,
// runs the chain and logical time, and captures the log. One Harness per test.
#pragma once

#include <string>
#include <vector>

#include "loom/loom.h"

namespace loom::test {

class Harness {
 public:
  Harness();   // fresh top patcher, empty log, logical time kept running from earlier tests
  ~Harness();  // frees every object made through it, then the patcher
  Harness(const Harness &) = delete;
  Harness &operator=(const Harness &) = delete;

  // Creates an object as if `boxText` ("stashlookup~ snd 0 1000") were typed into an object
  // box of the top patcher. Returns null (and the log says why) when it cannot be made.
  t_object *make(const std::string &boxText, const std::string &name = "");
  t_object *top() const;  // the top patcher

  // Loads a patcher file as a subpatcher box; returns the box's object.
  t_object *load(const std::string &file, const std::string &args = "", const std::string &name = "");
  // Frees an object made or loaded through the harness before the harness ends.
  void free(t_object *x);

  void connect(t_object *from, long outlet, t_object *to, long inlet);
  void disconnect(t_object *from, long outlet, t_object *to, long inlet);

  // `message` is a selector and its arguments as box text: "float 0.5", "list 1 2 foo", "set x".
  void send(t_object *x, long inlet, const std::string &message);  // on the main context
  void sched(t_object *x, long inlet, const std::string &message); // on the scheduler context

  // From now on, records every message leaving the outlet as "int 5", "float 0.5",
  // "list 1 2.5 foo", "bang", "foo 1 2". The reference stays valid for the harness's life.
  const std::vector<std::string> &watch(t_object *x, long outlet);
  // Every watched message in order, as "NAME[OUTLET]: text" (NAME as given to make, or the class).
  const std::vector<std::string> &events() const;

  // A signal inlet receives these values on its next samples, then holds the last one.
  // Call before dsp(): a fed inlet counts as connected.
  void feed(t_object *x, long inlet, const std::vector<float> &values);
  // Every sample that signal outlet produces from now on (call before dsp()).
  const std::vector<float> &probe(t_object *x, long outlet);

  void dsp(long vectorSize = 64, double sampleRate = 44100);  // compile the top patcher's chain
  void tick(long vectors = 1);  // due clocks, then main-context work, then the chain
  void wait(double ms);         // advance logical time, processing vectors when dsp runs
  // Jumps logical time straight to `ms` (clocks due by then fire), for tests of far-off times
  // that a vector-by-vector wait would take too long to reach. Never moves time back.
  void jumpTimeTo(double ms);
  double now() const;

  // The log: "post: TEXT", "error: TEXT" (object_error gives "error: CLASS: TEXT").
  const std::vector<std::string> &log() const;
  bool logHas(const std::string &fragment) const;
  void clearLog();

  // Folder for files a test writes (made fresh per Harness, removed afterwards).
  const std::string &tempDir() const;

 private:
  struct Impl;
  Impl *impl_;
};

// How many inlets and outlets the object has now.
long inletCount(t_object *x);
long outletCount(t_object *x);

// The object's assist text for inlet or outlet `index` (`which`: ASSIST_INLET or ASSIST_OUTLET).
std::string assistText(t_object *x, long which, long index);

// Text of an atom list as the script output prints it (floats in shortest round-trip form).
std::string atomsText(long argc, const t_atom *argv);

}  // namespace loom::test
