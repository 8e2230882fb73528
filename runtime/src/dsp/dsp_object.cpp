// Signal objects: class_dspinit, the t_pxobject header's signal inlets, and the settings
// (sample rate, vector size, load update) that the signal side keeps for everybody.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "dsp/dsp_internal.h"

namespace loom::rt {
namespace {

std::mutex dspClassesLock;
std::unordered_set<t_class *> &dspClasses() {
  static auto *classes = new std::unordered_set<t_class *>;  // classes live as long as the process
  return *classes;
}

std::atomic<long> blockSize{64};
std::atomic<double> sampleRate{44100.0};
std::atomic<short> loadUpdate{1};

}  // namespace

bool is_dsp_class(t_class *c) {
  std::lock_guard<std::mutex> hold(dspClassesLock);
  return dspClasses().count(c) != 0;
}

void set_audio_settings(long vectorSize, double rate) {
  blockSize = vectorSize;
  sampleRate = rate;
}

bool load_update() { return loadUpdate != 0; }

}  // namespace loom::rt

using namespace loom::rt;

void class_dspinit(t_class *c) {
  if (!c) return;
  std::lock_guard<std::mutex> hold(dspClassesLock);
  dspClasses().insert(c);
}

// Inlet 0 is the object's own inlet; it becomes the first signal inlet and the other n - 1
// are placed right of it in order, so that signal inlets are always inlets 0 .. n-1.
void z_dsp_setup(t_pxobject *x, long n) {
  ObjectData *d = x ? object_data(&x->z_ob) : nullptr;
  if (!d) return;
  if (d->signalInlets != 0) {
    object_error(&x->z_ob, "z_dsp_setup called twice");
    return;
  }
  if (n < 0) n = 0;
  x->z_in = n;
  d->signalInlets = n;
  for (long i = 1; i < n; ++i) {
    auto *in = new Inlet{&x->z_ob, InletKind::Signal, i, nullptr, nullptr};
    d->inlets.insert(d->inlets.begin() + std::min<long>(i, static_cast<long>(d->inlets.size())), in);
  }
}

// A signal object going away must never be called again by a chain compiled before.
void z_dsp_free(t_pxobject *x) {
  if (x) chains_forget_object(&x->z_ob);
}

short z_dsp_setloadupdate(short on) { return loadUpdate.exchange(on ? 1 : 0); }

double sys_getsr(void) { return sampleRate; }
long sys_getblksize(void) { return blockSize; }
