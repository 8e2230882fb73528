// sig~, phasor~ and cycle~: a constant, a ramp from 0 to 1 and a cosine. Each takes its
// frequency (or value) from a signal when its left inlet is connected, otherwise from the
// last number sent there. cycle~ FREQUENCY BUFFER OFFSET (or "set BUFFER OFFSET") plays 512
// frames of a buffer~'s first channel from OFFSET as its wave instead of the cosine.
//
// The phase is a 32-bit fixed-point fraction of a turn that wraps by itself, so the ramp costs
// one integer add per sample instead of a double-precision floor on its dependency chain; the
// cosine is Max's 512-point table read with linear interpolation, like a buffer~'s wave. At a
// constant frequency both run a register of lanes at a time (oscillator_lanes.cpp).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "objects/buffer_ref.h"
#include "objects/builtins.h"
#include "objects/oscillator_lanes.h"
#include "objects/signal_object.h"
#include "runtime.h"

namespace loom::rt {
namespace {

struct Sig {
  t_pxobject ob;
  float value;
};

// phasor~ and cycle~ share one record: cycle~ is the cosine of phasor~'s ramp plus an offset.
// The step and the offset are kept in turns of 2^32 as they change, not worked out in every
// perform call: the division and conversions there come before the first sample of the vector,
// and at a constant frequency they cost cycle~ about as much as its 64 samples.
struct Oscillator {
  t_pxobject ob;
  double frequency;
  uint32_t step;    // one sample's advance at `frequency`, in turns of 2^32
  uint32_t phase;   // the ramp's next value, in turns of 2^32
  uint32_t offset;  // cycle~ only: added to the phase before the cosine, in turns of 2^32
  double sampleRate;
  signal::BufferRef table;  // cycle~ only: the buffer~ holding the wave, if any
  long tableOffset;         // its first frame
  int lanes;                // of the constant-frequency routine, chosen at "dsp"
};

constexpr long kTableFrames = kCosineFrames;  // as many frames of a buffer~ as Max's cycle~ plays
constexpr double kTurn = 4294967296.0;        // 2^32, one turn of the phase

t_class *sigClass = nullptr;
t_class *phasorClass = nullptr;
t_class *cycleClass = nullptr;

double wrap(double phase) { return phase - std::floor(phase); }

// A fraction of a turn as a fixed-point phase; NaN, infinite and absurd values give 0.
uint32_t fixed_turn(double turns) {
  if (!(std::fabs(turns) < 1e15)) return 0;
  const double fraction = turns - static_cast<double>(static_cast<int64_t>(turns));
  return static_cast<uint32_t>(static_cast<int64_t>(fraction * kTurn));
}

// ---- sig~ ---------------------------------------------------------------------------

void *sig_new(double value) {
  auto *x = static_cast<Sig *>(object_alloc(sigClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, "signal");
  x->value = static_cast<float>(value);
  return x;
}

void sig_float(Sig *x, double f) { x->value = static_cast<float>(f); }

t_int *sig_value_perform(t_int *w) {  // w: object, out, n
  const float v = reinterpret_cast<Sig *>(w[1])->value;
  auto *out = reinterpret_cast<float *>(w[2]);
  for (t_int i = 0; i < w[3]; ++i) out[i] = v;
  return w + 4;
}

t_int *sig_copy_perform(t_int *w) {  // w: in, out, n
  const auto *in = reinterpret_cast<const float *>(w[1]);
  auto *out = reinterpret_cast<float *>(w[2]);
  for (t_int i = 0; i < w[3]; ++i) out[i] = in[i];
  return w + 4;
}

void sig_dsp(Sig *x, t_signal **sp, short *count) {
  if (count[0])
    dsp_add(sig_copy_perform, 3, sp[0]->s_vec, sp[1]->s_vec, static_cast<t_int>(sp[0]->s_n));
  else
    dsp_add(sig_value_perform, 3, x, sp[1]->s_vec, static_cast<t_int>(sp[0]->s_n));
}

// ---- phasor~ and cycle~ -------------------------------------------------------------

void oscillator_set_frequency(Oscillator *x, double f) {
  x->frequency = f;
  x->step = fixed_turn(f / x->sampleRate);
}

void *oscillator_new(t_class *c, double frequency) {
  auto *x = static_cast<Oscillator *>(object_alloc(c));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  floatin(x, 1);
  outlet_new(x, "signal");
  x->sampleRate = sys_getsr();
  oscillator_set_frequency(x, frequency);
  return x;
}

void *phasor_new(double frequency) { return oscillator_new(phasorClass, frequency); }

void cycle_set(Oscillator *x, t_symbol *name, t_atom_long offset) {
  if (offset < 0) {
    object_error(&x->ob.z_ob, "a buffer offset must be 0 or more, not %ld", long(offset));
    offset = 0;
  }
  x->tableOffset = offset;
  signal::buffer_ref_set(x->table, name && *name->s_name ? name : nullptr);
}

void *cycle_new(t_symbol *, long argc, t_atom *argv) {
  const signal::Args args = signal::plain_args(argc, argv);
  auto *x = static_cast<Oscillator *>(oscillator_new(cycleClass, 0));
  if (!x) return nullptr;
  t_object *ob = &x->ob.z_ob;
  oscillator_set_frequency(x, signal::arg_number(ob, args, 0, 0.0, "the frequency"));
  t_symbol *table = signal::arg_symbol(ob, args, 1, "the buffer~ name");
  if (table)
    cycle_set(x, table, loom_float_to_long(signal::arg_at_least(ob, args, 2, 0.0, 0.0, "the buffer offset")));
  return x;
}

void cycle_set_message(Oscillator *x, t_symbol *, long argc, t_atom *argv) {
  const signal::Args args{argc, argv};
  t_symbol *name = signal::arg_symbol(&x->ob.z_ob, args, 0, "the buffer~ name");
  cycle_set(x, name, loom_float_to_long(signal::arg_number(&x->ob.z_ob, args, 1, 0.0, "the buffer offset")));
}

void oscillator_float(Oscillator *x, double f) { oscillator_set_frequency(x, f); }
void phasor_phase(Oscillator *x, double f) { x->phase = fixed_turn(wrap(f)); }
void cycle_offset(Oscillator *x, double f) { x->offset = fixed_turn(f); }

// The phase step of one sample at frequency f: constant over a vector unless f is a signal.
template <bool SignalFrequency>
struct Steps {
  const float *in;
  uint32_t constant;
  double perSample;  // 1 / sample rate
  uint32_t at(t_int i) const {
    if constexpr (SignalFrequency)
      return fixed_turn(static_cast<double>(in[i]) * perSample);
    else
      return constant;
  }
};

template <bool SignalFrequency>
Steps<SignalFrequency> steps(const Oscillator *x, const float *in) {
  return {in, SignalFrequency ? 0u : x->step, SignalFrequency ? 1.0 / x->sampleRate : 0.0};
}

template <bool Cosine, bool SignalFrequency>
t_int *oscillator_perform(t_int *w) {  // w: object, frequency in, out, n
  auto *x = reinterpret_cast<Oscillator *>(w[1]);
  auto *out = reinterpret_cast<float *>(w[3]);
  const t_int n = w[4];
  const auto step = steps<SignalFrequency>(x, reinterpret_cast<const float *>(w[2]));
  uint32_t phase = x->phase;
  if constexpr (!SignalFrequency) {
    if constexpr (Cosine)
      cosine_run(x->lanes, phase, step.constant, x->offset, out, n);
    else
      ramp_run(x->lanes, phase, step.constant, out, n);
  } else if constexpr (Cosine) {
    const CosinePoint *points = cosine_points();
    const uint32_t offset = x->offset;
    for (t_int i = 0; i < n; ++i) {
      out[i] = cosine_value(points, phase + offset);
      phase += step.at(i);
    }
  } else {
    for (t_int i = 0; i < n; ++i) {
      out[i] = ramp_value(phase);
      phase += step.at(i);
    }
  }
  x->phase = phase;
  return w + 5;
}

// The wave of a buffer~: 512 frames from the offset, read with linear interpolation and
// wrapping round; frames past the buffer's end read as 0, and so does a buffer~ that is gone
// or being replaced. Without a buffer~ name ("set" alone) the cosine plays.
template <bool SignalFrequency>
t_int *cycle_table_perform(t_int *w) {  // w: object, frequency in, out, n
  auto *x = reinterpret_cast<Oscillator *>(w[1]);
  if (!__atomic_load_n(&x->table.name, __ATOMIC_ACQUIRE)) return oscillator_perform<true, SignalFrequency>(w);
  auto *out = reinterpret_cast<float *>(w[3]);
  const t_int n = w[4];
  const auto step = steps<SignalFrequency>(x, reinterpret_cast<const float *>(w[2]));
  uint32_t phase = x->phase;
  const uint32_t offset = x->offset;
  t_buffer_obj *b = signal::buffer_ref_claim(x->table);
  const long first = x->tableOffset;
  auto frame = [&](long j) {
    const long f = first + j;
    return f < b->b_frames ? b->b_samples[f * b->b_nchans] : 0.0f;
  };
  for (t_int i = 0; i < n; ++i) {
    if (!b) {
      out[i] = 0.0f;
    } else {
      const uint32_t at = phase + offset;
      const long j = static_cast<long>(at >> kCosineFractionBits);
      const float a = frame(j), c = frame((j + 1) % kTableFrames);
      out[i] = a + (c - a) * frame_fraction(at);
    }
    phase += step.at(i);
  }
  signal::buffer_ref_release(b);
  x->phase = phase;
  return w + 5;
}

template <bool Cosine>
void oscillator_dsp(Oscillator *x, t_signal **sp, short *count) {
  x->sampleRate = sp[0]->s_sr;
  oscillator_set_frequency(x, x->frequency);
  x->lanes = oscillator_lanes();
  t_perfroutine perform = count[0] ? oscillator_perform<Cosine, true> : oscillator_perform<Cosine, false>;
  if (Cosine) {
    signal::buffer_ref_set(x->table, x->table.name);  // the buffer~ may have come since
    perform = count[0] ? cycle_table_perform<true> : cycle_table_perform<false>;
  }
  dsp_add(perform, 4, x, sp[0]->s_vec, sp[1]->s_vec, static_cast<t_int>(sp[0]->s_n));
}

void cycle_assist(Oscillator *, void *, long which, long index, char *text) {
  assist_from(which, index, text,
              {"(signal/float) Frequency, (set) Wave Buffer", "(float) Phase Offset (0-1)"},
              {"(signal) Output"});
}

t_class *oscillator_class(const char *name, method mnew, method phaseMethod, method dsp, short creation) {
  t_class *c = class_new(name, mnew, LOOM_METHOD(z_dsp_free), sizeof(Oscillator), nullptr, creation, 0);
  class_addmethod(c, LOOM_METHOD(oscillator_float), "float", A_FLOAT, 0);
  class_addmethod(c, phaseMethod, "ft1", A_FLOAT, 0);
  class_addmethod(c, dsp, "dsp", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  return c;
}

}  // namespace

void register_oscillator_classes() {
  cosine_points();  // made now, in the default rounding mode
  sigClass =
      class_new("sig~", LOOM_METHOD(sig_new), LOOM_METHOD(z_dsp_free), sizeof(Sig), nullptr, A_DEFFLOAT, 0);
  class_addmethod(sigClass, LOOM_METHOD(sig_float), "float", A_FLOAT, 0);
  class_addmethod(sigClass, LOOM_METHOD(sig_dsp), "dsp", A_CANT, 0);
  class_dspinit(sigClass);
  class_register(CLASS_BOX, sigClass);

  phasorClass = oscillator_class("phasor~", LOOM_METHOD(phasor_new), LOOM_METHOD(phasor_phase),
                                 LOOM_METHOD(oscillator_dsp<false>), A_DEFFLOAT);
  cycleClass = oscillator_class("cycle~", LOOM_METHOD(cycle_new), LOOM_METHOD(cycle_offset),
                                LOOM_METHOD(oscillator_dsp<true>), A_GIMME);
  class_addmethod(cycleClass, LOOM_METHOD(cycle_set_message), "set", A_GIMME, 0);
  class_addmethod(cycleClass, LOOM_METHOD(cycle_assist), "assist", A_CANT, 0);
}

}  // namespace loom::rt
