// The Session's hidden watch, feed and probe objects (not in the box namespace).
#include "session_objects.h"

#include <mutex>

#include "patcher/box_text.h"

namespace loom::rt {
namespace {

// Three hidden object classes give a Session access to messages and signals. A record keeps its
// object header first, because handles go out as t_object pointers and are cast back, and its C++
// state sits behind a raw pointer that the free function deletes. Messages go straight to the
// watcher's function. Samples cross through state shared with the perform routines: feeder_set
// loads what feeder_perform plays, and prober_perform stores what prober_flush later hands on.
// register_session_classes must run before objects are made, since creation uses the static class
// pointers.
struct t_watcher {
  t_object w_ob;
  std::function<void(const std::string &)> *w_fn;
};

struct FeedState {
  std::vector<float> values;
  // Index of the next value to play; once it equals values.size(), hold is repeated.
  size_t next = 0;
  float hold = 0;
};

struct t_feeder {
  t_pxobject f_ob;
  FeedState *f_state;
};

struct ProbeState {
  std::function<void(const float *, long)> fn;
  std::vector<float> vector;  // sized in "dsp", so the perform routine never allocates
  bool fresh = false;
};

struct t_prober {
  t_pxobject p_ob;
  ProbeState *p_state;
};

t_class *watcherClass = nullptr;
t_class *feederClass = nullptr;
t_class *proberClass = nullptr;

void watcher_anything(t_watcher *x, t_symbol *s, long argc, t_atom *argv) {
  (*x->w_fn)(message_text(s, argc, argv));
}
void watcher_free(t_watcher *x) { delete x->w_fn; }

void *watcher_create() { return object_alloc(watcherClass); }

t_int *feeder_perform(t_int *w) {
  auto *state = reinterpret_cast<FeedState *>(w[1]);
  auto *out = reinterpret_cast<t_sample *>(w[2]);
  long n = static_cast<long>(w[3]);
  for (long i = 0; i < n; ++i) {
    // The last value is held when the list runs out: {1, 2} over a vector of 4 gives 1, 2, 2, 2,
    // and the next vector is all 2.
    if (state->next < state->values.size()) state->hold = state->values[state->next++];
    out[i] = state->hold;
  }
  // Skips the routine's own word and the three arguments given to dsp_add; this must change with
  // that count.
  return w + 4;
}

void feeder_dsp(t_feeder *x, t_signal **sp, short *) {
  dsp_add(feeder_perform, 3, x->f_state, sp[0]->s_vec, sp[0]->s_n);
}

void *feeder_create() {
  auto *x = static_cast<t_feeder *>(object_alloc(feederClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->f_ob, 0);
  outlet_new(x, "signal");
  x->f_state = new FeedState;
  return x;
}

void feeder_free(t_feeder *x) {
  // Comes before the delete because the perform routine was given the raw f_state pointer.
  z_dsp_free(&x->f_ob);
  delete x->f_state;
}

t_int *prober_perform(t_int *w) {
  auto *state = reinterpret_cast<ProbeState *>(w[1]);
  auto *in = reinterpret_cast<const t_sample *>(w[2]);
  long n = static_cast<long>(w[3]);
  // Relies on prober_dsp having sized the vector to the same sp[0]->s_n that arrives here as n.
  std::copy(in, in + n, state->vector.begin());
  // Each vector overwrites the one before, so a flush after several ticks delivers just the
  // latest.
  state->fresh = true;
  return w + 4;
}

void prober_dsp(t_prober *x, t_signal **sp, short *) {
  x->p_state->vector.assign(sp[0]->s_n, 0.0f);
  dsp_add(prober_perform, 3, x->p_state, sp[0]->s_vec, sp[0]->s_n);
}

void *prober_create() {
  auto *x = static_cast<t_prober *>(object_alloc(proberClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->p_ob, 1);
  x->p_state = new ProbeState;
  return x;
}

void prober_free(t_prober *x) {
  z_dsp_free(&x->p_ob);
  delete x->p_state;
}

void register_classes() {
  watcherClass = class_new("loom.watch", LOOM_METHOD(watcher_create), LOOM_METHOD(watcher_free),
                           sizeof(t_watcher), nullptr, 0);
  // Lists and other messages share one function, which gets the selector and atoms and turns them
  // into text.
  class_addmethod(watcherClass, LOOM_METHOD(watcher_anything), "list", A_GIMME, 0);
  class_addmethod(watcherClass, LOOM_METHOD(watcher_anything), "anything", A_GIMME, 0);
  class_register(CLASS_NOBOX, watcherClass);

  feederClass = class_new("loom.feed", LOOM_METHOD(feeder_create), LOOM_METHOD(feeder_free), sizeof(t_feeder),
                          nullptr, 0);
  class_addmethod(feederClass, LOOM_METHOD(feeder_dsp), "dsp", A_CANT, 0);
  class_dspinit(feederClass);
  class_register(CLASS_NOBOX, feederClass);

  proberClass = class_new("loom.probe", LOOM_METHOD(prober_create), LOOM_METHOD(prober_free),
                          sizeof(t_prober), nullptr, 0);
  class_addmethod(proberClass, LOOM_METHOD(prober_dsp), "dsp", A_CANT, 0);
  class_dspinit(proberClass);
  class_register(CLASS_NOBOX, proberClass);
}

}  // namespace

t_object *watcher_new(std::function<void(const std::string &message)> fn) {
  auto *x = static_cast<t_watcher *>(watcher_create());
  if (x) x->w_fn = new std::function<void(const std::string &)>(std::move(fn));
  return x ? &x->w_ob : nullptr;
}

t_object *feeder_new() { return static_cast<t_object *>(feeder_create()); }

void feeder_set(t_object *feeder, const std::vector<float> &values) {
  FeedState *state = reinterpret_cast<t_feeder *>(feeder)->f_state;
  state->values = values;
  // Playing restarts at the first value, but hold stays: after an empty list the feeder goes on
  // giving its last sample.
  state->next = 0;
}

t_object *prober_new(std::function<void(const float *samples, long n)> fn) {
  auto *x = static_cast<t_prober *>(prober_create());
  if (x) x->p_state->fn = std::move(fn);
  return x ? &x->p_ob.z_ob : nullptr;
}

void prober_flush(t_object *prober) {
  ProbeState *state = reinterpret_cast<t_prober *>(prober)->p_state;
  if (!state->fresh) return;
  // Cleared before the call, so a flush made from inside the function finds nothing to deliver.
  state->fresh = false;
  if (state->fn) state->fn(state->vector.data(), static_cast<long>(state->vector.size()));
}

void register_session_classes() {
  static std::once_flag once;
  // A caller arriving during the first registration waits for it to end, so the class pointers are
  // set on return.
  std::call_once(once, register_classes);
}

}  // namespace loom::rt
