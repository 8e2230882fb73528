// record~ NAME CHANNELS: records its signal inlets into a buffer~. "int" 1 (or "start")
// records from the start point (the first inlet after the signals, ms), 0 (or "stop") stops;
// recording ends at the end point (the next inlet, ms; 0 is the buffer's end) or, with "loop 1"
// (@loop), goes round from the start point again. "append 1" (@append) goes on from where the
// last recording stopped. The outlet gives the position between the two points, 0 to 1.
#include <algorithm>

#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Record {
  BufferBox box;
  long channels;
  float startMs, endMs;
  int recording;  // atomic: wanted state
  int starts;     // atomic: bumped per start
  int looping, appending;
  // audio side
  int seen;
  bool running;
  long frame;
  const float *in[kMostBufferChannels];
  float *sync;
  long n;
};

t_class *recordClass = nullptr;

void *record_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Record *>(object_alloc(recordClass));
  if (!x) return nullptr;
  const Args args = plain_args(argc, argv);
  buffer_box_name(&x->box, args);
  x->channels = buffer_box_channels(&x->box, args, 1, "the channel count");
  z_dsp_setup(&x->box.ob, x->channels);
  floatin(x, 2);
  floatin(x, 1);
  outlet_new(x, "signal");
  x->looping = attr_number(argc, argv, "@loop", 0.0) != 0;
  x->appending = attr_number(argc, argv, "@append", 0.0) != 0;
  return x;
}

void record_int(Record *x, t_atom_long on) {
  if (on) __atomic_add_fetch(&x->starts, 1, __ATOMIC_RELEASE);
  __atomic_store_n(&x->recording, on ? 1 : 0, __ATOMIC_RELEASE);
}
void record_start(Record *x) { record_int(x, 1); }
void record_stop(Record *x) { record_int(x, 0); }
void record_start_point(Record *x, double ms) { store_shared(x->startMs, float(std::max(0.0, ms))); }
void record_end_point(Record *x, double ms) { store_shared(x->endMs, float(std::max(0.0, ms))); }
void record_loop(Record *x, t_atom_long on) { __atomic_store_n(&x->looping, on ? 1 : 0, __ATOMIC_RELAXED); }
void record_append(Record *x, t_atom_long on) {
  __atomic_store_n(&x->appending, on ? 1 : 0, __ATOMIC_RELAXED);
}

t_int *record_perform(t_int *w) {
  auto *x = word_ptr<Record>(w[1]);
  const long n = x->n;
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  if (!b || b->b_frames == 0) {
    std::fill(x->sync, x->sync + n, 0.0f);
    buffer_ref_release(b);
    return w + 2;
  }
  const double perMs = 1.0 / buffer_ms_per_frame(b);
  const long start = std::min<long>(loom_float_to_long(load_shared(x->startMs) * perMs), b->b_frames - 1);
  const float endMs = load_shared(x->endMs);
  long end = endMs > 0 ? std::min<long>(loom_float_to_long(endMs * perMs), b->b_frames) : b->b_frames;
  if (end <= start) end = std::min(b->b_frames, start + 1);
  const int starts = __atomic_load_n(&x->starts, __ATOMIC_ACQUIRE);
  if (starts != x->seen) {
    x->seen = starts;
    if (!__atomic_load_n(&x->appending, __ATOMIC_RELAXED) || x->frame < start || x->frame >= end)
      x->frame = start;
    x->running = true;
  }
  if (!__atomic_load_n(&x->recording, __ATOMIC_ACQUIRE)) x->running = false;
  const bool looping = __atomic_load_n(&x->looping, __ATOMIC_RELAXED);
  const long channels = std::min(x->channels, b->b_nchans);
  for (long i = 0; i < n; ++i) {
    if (x->running) {
      for (long c = 0; c < channels; ++c) b->b_samples[x->frame * b->b_nchans + c] = x->in[c][i];
      if (++x->frame >= end) {
        x->frame = start;
        x->running = looping;
      }
    }
    x->sync[i] = float(double(x->frame - start) / double(end - start));
  }
  buffer_ref_release(b);
  return w + 2;
}

// sp: the channels' inlets, then the sync outlet
void record_dsp(Record *x, t_signal **sp, short *) {
  buffer_box_resolve(&x->box);
  for (long c = 0; c < x->channels; ++c) x->in[c] = sp[c]->s_vec;
  x->sync = sp[x->channels]->s_vec;
  x->n = sp[0]->s_n;
  add_perform(record_perform, x);
}

void record_assist(Record *x, void *, long which, long index, char *text) {
  const char *in = index == 0             ? "(signal) Input, (int/start/stop) Record"
                   : index < x->channels  ? "(signal) Input"
                   : index == x->channels ? "(float) Start Point (ms)"
                                          : "(float) End Point (ms)";
  assist_from(which, index, text, {in}, {"(signal) Position Between the Points (0-1)"});
}

}  // namespace

void register_record_class() {
  recordClass = make_class("record~", LOOM_METHOD(record_new), LOOM_METHOD(z_dsp_free), sizeof(Record),
                           LOOM_METHOD(record_dsp), LOOM_METHOD(record_assist));
  class_addmethod(recordClass, LOOM_METHOD(record_int), "int", A_LONG, 0);
  class_addmethod(recordClass, LOOM_METHOD(record_start), "start", 0);
  class_addmethod(recordClass, LOOM_METHOD(record_stop), "stop", 0);
  class_addmethod(recordClass, LOOM_METHOD(record_start_point), "ft1", A_FLOAT, 0);
  class_addmethod(recordClass, LOOM_METHOD(record_end_point), "ft2", A_FLOAT, 0);
  class_addmethod(recordClass, LOOM_METHOD(record_loop), "loop", A_LONG, 0);
  class_addmethod(recordClass, LOOM_METHOD(record_append), "append", A_LONG, 0);
  class_addmethod(recordClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
