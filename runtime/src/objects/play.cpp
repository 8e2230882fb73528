// play~ NAME CHANNELS: plays a buffer~. With a signal at the left inlet it plays the position
// that signal gives in ms. Otherwise "start BEGIN END DURATION" plays from BEGIN to END ms (the
// whole buffer by default; END before BEGIN plays backwards) in DURATION ms (the time it was
// recorded in by default), "int" 1 is "start" and 0 "stop"; "pause" and "resume" hold and go on.
// With "loop 1" (or @loop 1) a start plays its stretch over and over until stopped. The right
// outlet bangs when a start ends, so a looping start bangs only once "loop 0" lets it end.
#include <algorithm>
#include <cmath>

#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Play {
  BufferBox box;
  long channels;
  int flag;                     // over the pending start
  int starts;                   // bumped per start or stop
  double begin, end, duration;  // pending start, ms (end and duration -1: from the buffer)
  int stop, paused, looping;    // atomic
  // audio side
  int seen;
  bool playing;
  double frame, step, beginFrame, endFrame;
  void *done;
  t_clock *clock;
  float *out[kMostBufferChannels];
  const float *position;
  bool positionSignal;
  long n;
  double sr;
};

t_class *playClass = nullptr;

void play_done(Play *x) { outlet_bang(x->done); }

void *play_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Play *>(object_alloc(playClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->box.ob, 1);
  const Args args = plain_args(argc, argv);
  buffer_box_name(&x->box, args);
  x->channels = buffer_box_channels(&x->box, args, 1, "the channel count");
  x->done = bangout(x);
  for (long c = 0; c < x->channels; ++c) outlet_new(x, "signal");
  x->clock = clock_new(x, LOOM_METHOD(play_done));
  x->looping = attr_number(argc, argv, "@loop", 0.0) != 0;
  return x;
}

void play_free(Play *x) {
  z_dsp_free(&x->box.ob);
  if (x->clock) object_free(x->clock);
}

void post_start(Play *x, double begin, double end, double duration) {
  spin_hold(x->flag);
  x->begin = begin, x->end = end, x->duration = duration;
  __atomic_add_fetch(&x->starts, 1, __ATOMIC_RELEASE);
  spin_release(x->flag);
  __atomic_store_n(&x->stop, 0, __ATOMIC_RELAXED);
  __atomic_store_n(&x->paused, 0, __ATOMIC_RELAXED);
}

void play_start(Play *x, t_symbol *, long argc, t_atom *argv) {
  const Args args{argc, argv};
  const double begin = arg_at_least(&x->box.ob.z_ob, args, 0, 0.0, 0.0, "the start");
  const double end = arg_at_least(&x->box.ob.z_ob, args, 1, -1.0, 0.0, "the end");
  const double duration = arg_at_least(&x->box.ob.z_ob, args, 2, -1.0, 0.0, "the duration");
  post_start(x, begin, end, duration);
}

void play_stop(Play *x) { __atomic_store_n(&x->stop, 1, __ATOMIC_RELAXED); }
void play_int(Play *x, t_atom_long on) {
  if (on)
    post_start(x, 0, -1, -1);
  else
    play_stop(x);
}
void play_pause(Play *x) { __atomic_store_n(&x->paused, 1, __ATOMIC_RELAXED); }
void play_resume(Play *x) { __atomic_store_n(&x->paused, 0, __ATOMIC_RELAXED); }
void play_loop(Play *x, t_atom_long on) { __atomic_store_n(&x->looping, on ? 1 : 0, __ATOMIC_RELAXED); }

// What a start asks for, in frames of this buffer~.
void take_start(Play *x, const t_buffer_obj *b) {
  if (!spin_try(x->flag)) return;
  x->seen = __atomic_load_n(&x->starts, __ATOMIC_ACQUIRE);
  const double perMs = 1.0 / buffer_ms_per_frame(b), last = double(b->b_frames);
  const double begin = std::min(x->begin * perMs, last);
  const double end = x->end < 0 ? last : std::min(x->end * perMs, last);
  const double frames = std::fabs(end - begin);
  const double samples = x->duration < 0 ? frames * x->sr / b->b_sr : x->duration * x->sr / 1000.0;
  spin_release(x->flag);
  x->frame = x->beginFrame = begin;
  x->endFrame = end;
  x->step = samples > 0 ? (end - begin) / samples : 0.0;
  x->playing = samples > 0 && frames > 0;
}

t_int *play_perform(t_int *w) {
  auto *x = word_ptr<Play>(w[1]);
  const long n = x->n;
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  long i = 0;
  if (b && b->b_sr > 0) {
    if (x->positionSignal) {
      const double perMs = 1.0 / buffer_ms_per_frame(b);
      for (; i < n; ++i)
        for (long c = 0; c < x->channels; ++c) x->out[c][i] = buffer_interp(b, x->position[i] * perMs, c);
    } else {
      if (__atomic_load_n(&x->starts, __ATOMIC_ACQUIRE) != x->seen) take_start(x, b);
      if (__atomic_exchange_n(&x->stop, 0, __ATOMIC_RELAXED)) x->playing = false;
      const bool paused = __atomic_load_n(&x->paused, __ATOMIC_RELAXED);
      const bool looping = __atomic_load_n(&x->looping, __ATOMIC_RELAXED);
      for (; i < n && x->playing; ++i) {
        for (long c = 0; c < x->channels; ++c) x->out[c][i] = buffer_interp(b, x->frame, c);
        if (paused) continue;
        x->frame += x->step;
        if ((x->step > 0 && x->frame >= x->endFrame) || (x->step < 0 && x->frame <= x->endFrame)) {
          if (looping) {  // the overshoot carried into the next pass keeps the pitch steady
            x->frame = x->beginFrame + std::fmod(x->frame - x->endFrame, x->endFrame - x->beginFrame);
            continue;
          }
          x->playing = false;
          clock_delay(x->clock, 0);  // as line~ asks for its bang: a clock set to now
        }
      }
    }
  }
  for (long c = 0; c < x->channels; ++c) std::fill(x->out[c] + i, x->out[c] + n, 0.0f);
  buffer_ref_release(b);
  return w + 2;
}

// sp: position, the channels' outlets
void play_dsp(Play *x, t_signal **sp, short *count) {
  buffer_box_resolve(&x->box);
  x->position = sp[0]->s_vec;
  x->positionSignal = count[0] != 0;
  for (long c = 0; c < x->channels; ++c) x->out[c] = sp[1 + c]->s_vec;
  x->n = sp[0]->s_n;
  x->sr = sp[0]->s_sr;
  add_perform(play_perform, x);
}

void play_assist(Play *x, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(signal) Position (ms), (start/stop/pause/resume/loop/set)"},
              {index < x->channels ? "(signal) Output" : "(bang) When a Start Ends"});
}

}  // namespace

void register_play_class() {
  playClass = make_class("play~", LOOM_METHOD(play_new), LOOM_METHOD(play_free), sizeof(Play),
                         LOOM_METHOD(play_dsp), LOOM_METHOD(play_assist));
  class_addmethod(playClass, LOOM_METHOD(play_start), "start", A_GIMME, 0);
  class_addmethod(playClass, LOOM_METHOD(play_stop), "stop", 0);
  class_addmethod(playClass, LOOM_METHOD(play_int), "int", A_LONG, 0);
  class_addmethod(playClass, LOOM_METHOD(play_pause), "pause", 0);
  class_addmethod(playClass, LOOM_METHOD(play_resume), "resume", 0);
  class_addmethod(playClass, LOOM_METHOD(play_loop), "loop", A_LONG, 0);
  class_addmethod(playClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
