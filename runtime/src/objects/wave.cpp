// wave~ NAME START END CHANNELS: a buffer~ as a wavetable. The left inlet's phase, 0 to 1, plays
// from START to END ms (0 and the buffer's end by default; an END of 0 is the end), given at
// the middle and right inlets as signals or numbers.
#include <algorithm>
#include <cmath>

#include "buffer_box.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

struct Wave {
  BufferBox box;
  long channels;
  float startMs, endMs;  // while no signal is connected
  const float *phase, *startIn, *endIn;
  // Bit 1 (value 2) says the start inlet has a signal, bit 2 (value 4) the end inlet; wave_dsp
  // sets them and wave_perform tests the same bits.
  t_int connected;
  float *out[kMostBufferChannels];
  long n;
};

t_class *waveClass = nullptr;

void *wave_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Wave *>(object_alloc(waveClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->box.ob, 3);
  const Args args = plain_args(argc, argv);
  buffer_box_name(&x->box, args);
  x->startMs = float(arg_at_least(&x->box.ob.z_ob, args, 1, 0.0, 0.0, "the start"));
  x->endMs = float(arg_at_least(&x->box.ob.z_ob, args, 2, 0.0, 0.0, "the end"));
  // Fixes the number of outlets made below, which wave_dsp and wave_perform both loop over.
  x->channels = buffer_box_channels(&x->box, args, 3, "the channel count");
  for (long c = 0; c < x->channels; ++c) outlet_new(x, "signal");
  return x;
}

// A number at the left inlet matches neither test and is ignored. The stores pair with the
// load_shared calls in wave_perform, which takes each value once per vector.
void wave_float(Wave *x, double v) {
  const long inlet = proxy_getinlet(&x->box.ob.z_ob);
  if (inlet == 1) store_shared(x->startMs, float(v));
  if (inlet == 2) store_shared(x->endMs, float(v));
}
void wave_int(Wave *x, t_atom_long v) { wave_float(x, double(v)); }

t_int *wave_perform(t_int *w) {
  auto *x = word_ptr<Wave>(w[1]);
  const long n = x->n;
  t_buffer_obj *b = buffer_ref_claim(x->box.ref);
  // The outputs still have to be filled with zeros here, or they would keep whatever the vectors
  // held before.
  if (!b || b->b_sr <= 0) {
    for (long c = 0; c < x->channels; ++c) std::fill(x->out[c], x->out[c] + n, 0.0f);
    buffer_ref_release(b);
    return w + 2;
  }
  // Frames per millisecond: at 48000 frames a second one frame lasts 1/48 ms, so perMs is 48 and a
  // start of 100 ms is frame 4800.
  const double perMs = 1.0 / buffer_ms_per_frame(b), last = double(b->b_frames);
  const float fixedStart = load_shared(x->startMs), fixedEnd = load_shared(x->endMs);
  for (long i = 0; i < n; ++i) {
    const double start = std::clamp(double(x->connected & 2 ? x->startIn[i] : fixedStart) * perMs, 0.0, last);
    double end = double(x->connected & 4 ? x->endIn[i] : fixedEnd) * perMs;
    // An end before the start is kept, so the segment plays backwards: start 4800, end 2400 and
    // phase 0.25 read frame 4200.
    end = end <= 0 ? last : std::min(end, last);
    // Wraps the phase into one period: 1.25 and -0.75 both give 0.25, and exactly 1 reads the
    // start again.
    const double p = x->phase[i] - std::floor(x->phase[i]);
    const double frame = start + p * (end - start);
    for (long c = 0; c < x->channels; ++c) x->out[c][i] = buffer_interp(b, frame, c);
  }
  buffer_ref_release(b);
  return w + 2;
}

// sp: phase, start, end, the channels' outlets
void wave_dsp(Wave *x, t_signal **sp, short *count) {
  buffer_box_resolve(&x->box);
  x->phase = sp[0]->s_vec;
  x->startIn = sp[1]->s_vec;
  x->endIn = sp[2]->s_vec;
  // Without a signal the bit stays clear and wave_perform uses the stored number instead of the
  // inlet's vector.
  x->connected = (count[1] ? 2 : 0) | (count[2] ? 4 : 0);
  for (long c = 0; c < x->channels; ++c) x->out[c] = sp[3 + c]->s_vec;
  x->n = sp[0]->s_n;
  add_perform(wave_perform, x);
}

void wave_assist(Wave *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal) Phase (0-1), (set) Buffer", "(signal/float) Start (ms)", "(signal/float) End (ms)"},
              {"(signal) Output"});
}

}  // namespace

void register_wave_class() {
  waveClass = make_class("wave~", LOOM_METHOD(wave_new), LOOM_METHOD(z_dsp_free), sizeof(Wave),
                         LOOM_METHOD(wave_dsp), LOOM_METHOD(wave_assist));
  class_addmethod(waveClass, LOOM_METHOD(wave_float), "float", A_FLOAT, 0);
  class_addmethod(waveClass, LOOM_METHOD(wave_int), "int", A_LONG, 0);
  class_addmethod(waveClass, LOOM_METHOD(buffer_box_set), "set", A_SYM, 0);
}

}  // namespace loom::rt::signal
