// groove~ NAME CHANNELS: plays a buffer~ at the speed of the left inlet's signal (1 is the
// recorded speed, negative backwards, 0 still), from the position set by a number at the left
// inlet (ms). The middle and right inlets give the loop's start and end (ms; an end of 0 is the
// buffer's end); with "loop 1" playing wraps inside the loop, otherwise it stops at either end
// of the buffer. "startloop" jumps to the loop's start, "setloop START END" (ms) sets both
// points at once and "reset" sets them back to the whole buffer. The right outlet gives the
// position within the loop from 0 to 1.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Groove {
  BufferBox box;
  long channels;
  float loopStart, loopEnd;  // ms, while no signal is connected
  int looping;               // atomic
  double jumpMs;             // atomic through `jump`: -1 none
  int jump;
  double frame;  // audio side: the playing position
  float *out[kMostBufferChannels];
  const float *speed, *startIn, *endIn;
  t_int connected;
  long n;
  double sr;
};

t_class *grooveClass = nullptr;

void *groove_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Groove *>(object_alloc(grooveClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->box.ob, 3);
  const Args args = plain_args(argc, argv);
  buffer_box_name(&x->box, args);
  x->channels = buffer_box_channels(&x->box, args, 1, "the channel count");
  outlet_new(x, "signal");  // sync, the rightmost
  for (long c = 0; c < x->channels; ++c) outlet_new(x, "signal");
  x->looping = attr_number(argc, argv, "@loop", 0.0) != 0;
  return x;
}

void groove_float(Groove *x, double v) {
  const long inlet = proxy_getinlet(&x->box.ob.z_ob);
  if (inlet == 1) {
    store_shared(x->loopStart, float(v));
  } else if (inlet == 2) {
    store_shared(x->loopEnd, float(v));
  } else {
    std::atomic_ref<double>(x->jumpMs).store(std::max(0.0, v), std::memory_order_relaxed);
    __atomic_store_n(&x->jump, 1, __ATOMIC_RELEASE);
  }
}
void groove_int(Groove *x, t_atom_long v) { groove_float(x, double(v)); }
void groove_loop(Groove *x, t_atom_long on) { __atomic_store_n(&x->looping, on ? 1 : 0, __ATOMIC_RELAXED); }
// A NaN or infinite point would stand for the buffer's edge in the perform routine; a message
// naming one is more likely a fault upstream, so it is refused and the loop kept.
void groove_setloop(Groove *x, double start, double end) {
  if (!std::isfinite(start) || !std::isfinite(end)) {
    object_error(&x->box.ob.z_ob, "setloop needs two finite times in ms, not %g %g", start, end);
    return;
  }
  store_shared(x->loopStart, float(start));
  store_shared(x->loopEnd, float(end));
}
void groove_reset(Groove *x) { groove_setloop(x, 0.0, 0.0); }
void groove_startloop(Groove *x) {
  std::atomic_ref<double>(x->jumpMs).store(-1.0, std::memory_order_relaxed);
  __atomic_store_n(&x->jump, 1, __ATOMIC_RELEASE);
}

t_int *groove_perform(t_int *w) {
  auto *x = word_ptr<Groove>(w[1]);
  const long n = x->n;
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  float *sync = x->out[x->channels];
  if (!b || b->b_frames == 0) {
    for (long c = 0; c <= x->channels; ++c) std::fill(x->out[c], x->out[c] + n, 0.0f);
    buffer_ref_release(b);
    return w + 2;
  }
  const double perMs = 1.0 / buffer_ms_per_frame(b), last = double(b->b_frames);
  const bool looping = __atomic_load_n(&x->looping, __ATOMIC_RELAXED);
  double frame = x->frame;
  const float fixedStart = load_shared(x->loopStart), fixedEnd = load_shared(x->loopEnd);
  const bool startSignal = x->connected & 2, endSignal = x->connected & 4;
  // The loop in frames: a start from 0 to the last frame, an end after it up to the buffer's end
  // (0, or a NaN, meaning the end).
  auto loop_of = [&](long i, double &start, double &end) {
    const double s = double(startSignal ? x->startIn[i] : fixedStart) * perMs;
    const double e = double(endSignal ? x->endIn[i] : fixedEnd) * perMs;
    start = s >= 0 ? std::min(s, last - 1) : 0.0;
    end = e > 0 ? std::min(e, last) : last;
    if (end <= start) end = start + 1;
  };
  if (__atomic_exchange_n(&x->jump, 0, __ATOMIC_ACQUIRE)) {
    const double ms = std::atomic_ref<double>(x->jumpMs).load(std::memory_order_relaxed);
    double start, end;
    loop_of(0, start, end);
    frame = ms < 0 ? start : std::min(ms * perMs, last);
  }
  const double rate = b->b_sr / x->sr;  // frames per sample at speed 1
  for (long i = 0; i < n; ++i) {
    double start, end;
    loop_of(i, start, end);
    for (long c = 0; c < x->channels; ++c) x->out[c][i] = buffer_interp(b, frame, c);
    sync[i] = float(std::clamp((frame - start) / (end - start), 0.0, 1.0));
    frame += double(x->speed[i]) * rate;
    if (frame != frame) frame = start;  // a NaN speed must not lose the place for good
    if (looping) {
      if (frame >= end)
        frame = start + std::fmod(frame - start, end - start);
      else if (frame < start)
        frame = end - std::fmod(start - frame, end - start);
    } else {
      frame = std::clamp(frame, 0.0, last);
    }
  }
  x->frame = frame;
  buffer_ref_release(b);
  return w + 2;
}

// sp: speed, loop start, loop end, the channels' outlets, sync
void groove_dsp(Groove *x, t_signal **sp, short *count) {
  buffer_box_resolve(&x->box);
  x->speed = sp[0]->s_vec;
  x->startIn = sp[1]->s_vec;
  x->endIn = sp[2]->s_vec;
  x->connected = (count[1] ? 2 : 0) | (count[2] ? 4 : 0);
  for (long c = 0; c <= x->channels; ++c) x->out[c] = sp[3 + c]->s_vec;
  x->n = sp[0]->s_n;
  x->sr = sp[0]->s_sr;
  add_perform(groove_perform, x);
}

void groove_assist(Groove *x, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Speed, (float) Position (ms), (loop/startloop/setloop/reset/set)",
               "(signal/float) Loop Start (ms)", "(signal/float) Loop End (ms)"},
              {index < x->channels ? "(signal) Output" : "(signal) Position in the Loop (0-1)"});
}

}  // namespace

void register_groove_class() {
  grooveClass = make_class("groove~", LOOM_METHOD(groove_new), LOOM_METHOD(z_dsp_free), sizeof(Groove),
                           LOOM_METHOD(groove_dsp), LOOM_METHOD(groove_assist));
  class_addmethod(grooveClass, LOOM_METHOD(groove_float), "float", A_FLOAT, 0);
  class_addmethod(grooveClass, LOOM_METHOD(groove_int), "int", A_LONG, 0);
  class_addmethod(grooveClass, LOOM_METHOD(groove_loop), "loop", A_LONG, 0);
  class_addmethod(grooveClass, LOOM_METHOD(groove_startloop), "startloop", 0);
  class_addmethod(grooveClass, LOOM_METHOD(groove_setloop), "setloop", A_FLOAT, A_FLOAT, 0);
  class_addmethod(grooveClass, LOOM_METHOD(groove_reset), "reset", 0);
  class_addmethod(grooveClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
