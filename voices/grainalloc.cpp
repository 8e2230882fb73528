// grainalloc~ N: gives each trigger sample the lowest-numbered of N voices that is free on that
// sample, and outputs, on the same sample, the voice number and the trigger's length and offset.
#include <atomic>
#include <cstdio>

#include "loom/loom.h"

namespace {

t_class *grainalloc_class = nullptr;

struct GrainAlloc {
  t_pxobject ob;
  double *voiceEnds;  // per voice, the clock value from which it is free
  double clock;       // samples processed since the last reset
  double samplesPerMs;
  t_int32 voiceCount;
  t_int32 activeLimit;   // highest voice that may be assigned while inlet 4 has no signal
  t_int32 resetPending;  // 1: free every voice at the start of the next vector
};

t_int32 load(t_int32 &word) { return std::atomic_ref<t_int32>(word).load(std::memory_order_relaxed); }
void store(t_int32 &word, t_int32 v) { std::atomic_ref<t_int32>(word).store(v, std::memory_order_relaxed); }

void *grainalloc_new(t_atom_long n) {
  auto *x = static_cast<GrainAlloc *>(object_alloc(grainalloc_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 4);
  for (int k = 0; k < 3; ++k) outlet_new(x, "signal");
  // Voice numbers leave as float samples, which carry integers exactly up to 2^24: more voices
  // could not be told apart (and would only cost memory), so the count is held there.
  constexpr t_atom_long kMostVoices = 16777216;
  if (n > kMostVoices)
    object_error(&x->ob.z_ob, "%ld voices is more than %ld; using %ld", long(n), long(kMostVoices),
                 long(kMostVoices));
  x->voiceCount = n < 1 ? 1 : static_cast<t_int32>(n > kMostVoices ? kMostVoices : n);
  // Zeroed here as well as by the first vector's reset, so no path ever reads an unset end.
  x->voiceEnds = static_cast<double *>(sysmem_newptrclear(long(sizeof(double)) * x->voiceCount));
  if (!x->voiceEnds) {
    object_error(&x->ob.z_ob, "cannot allocate %ld voices", static_cast<long>(x->voiceCount));
    object_free(x);
    return nullptr;
  }
  x->activeLimit = x->voiceCount;
  x->resetPending = 1;
  return x;
}

void grainalloc_free(GrainAlloc *x) {
  z_dsp_free(&x->ob);
  sysmem_freeptr(x->voiceEnds);
}

// The audio thread takes the flag at the start of a vector, so the voices only ever change there.
void grainalloc_reset(GrainAlloc *x) {
  std::atomic_ref<t_int32>(x->resetPending).store(1, std::memory_order_release);
}

// "active N" sets the voice limit used while the fourth inlet has no signal, lowered to the
// voice count as the per-sample limit is; below 1 no voice is assigned. It frees no voice.
void grainalloc_active(GrainAlloc *x, t_atom_long n) {
  store(x->activeLimit, n > x->voiceCount ? x->voiceCount : n);
}

// Words: triggers, lengths, offsets, [limits,] voice, length and offset outputs, vector size,
// object.
template <bool kLimitInlet>
t_int *grainalloc_perform(t_int *w) {
  const float *trig = reinterpret_cast<const float *>(w[1]);
  const float *len = reinterpret_cast<const float *>(w[2]);
  const float *off = reinterpret_cast<const float *>(w[3]);
  const float *lim = kLimitInlet ? reinterpret_cast<const float *>(w[4]) : nullptr;
  constexpr int o = kLimitInlet ? 5 : 4;
  float *outVoice = reinterpret_cast<float *>(w[o]);
  float *outLength = reinterpret_cast<float *>(w[o + 1]);
  float *outOffset = reinterpret_cast<float *>(w[o + 2]);
  const long n = long(w[o + 3]);
  auto *x = reinterpret_cast<GrainAlloc *>(w[o + 4]);

  double *ends = x->voiceEnds;
  const t_int32 voices = x->voiceCount;
  if (std::atomic_ref<t_int32>(x->resetPending).exchange(0, std::memory_order_acquire)) {
    for (t_int32 v = 0; v < voices; ++v) ends[v] = 0.0;
    x->clock = 0.0;
  }
  double clock = x->clock;
  const double samplesPerMs = x->samplesPerMs;
  const t_int32 fixedLimit = load(x->activeLimit);

  for (long i = 0; i < n; ++i, clock += 1.0) {
    // Inputs are read before any output is written: an output vector may be an input's.
    const float t = trig[i], length = len[i], offset = off[i];
    t_int32 voice = 0;
    if (t != 0.0f && offset < 1.0f) {
      t_int32 limit = fixedLimit;
      if constexpr (kLimitInlet) {
        limit = loom_float_to_long(lim[i]);
        if (limit > voices) limit = voices;
      }
      // A voice is free once the clock reaches its end; a NaN end counts as free too.
      for (t_int32 v = 0; v < limit; ++v)
        if (!(clock < ends[v])) {
          voice = v + 1;
          break;
        }
    }
    if (voice) {
      const float o0 = offset < 0.0f ? 0.0f : offset;
      ends[voice - 1] = clock + double(length) * samplesPerMs - double(o0);
      outVoice[i] = float(voice);
      outLength[i] = length;
      outOffset[i] = o0;
    } else {
      outVoice[i] = outLength[i] = outOffset[i] = 0.0f;
    }
  }
  x->clock = clock;
  return w + o + 5;
}

void grainalloc_dsp(GrainAlloc *x, t_signal **sp, short *count) {
  x->samplesPerMs = double(sp[0]->s_sr) / 1000.0;
  const t_int n = sp[0]->s_n;
  if (count[3])
    dsp_add(grainalloc_perform<true>, 9, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, sp[4]->s_vec,
            sp[5]->s_vec, sp[6]->s_vec, n, x);
  else
    dsp_add(grainalloc_perform<false>, 8, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[4]->s_vec,
            sp[5]->s_vec, sp[6]->s_vec, n, x);
}

// Chosen by the index alone, for inlets and outlets alike.
void grainalloc_assist(GrainAlloc *, void *, long, long index, char *text) {
  static const char *const texts[] = {"(signal) Triggers", "(signal) Lengths",
                                      "(signal) Subsample subsample_offset", "(signal) Number Active Voices"};
  if (index >= 0 && index < 4) std::snprintf(text, ASSIST_STRING_MAX, "%s", texts[index]);
}

}  // namespace

LOOM_MODULE_MAIN {
  t_class *c = class_new("grainalloc~", LOOM_METHOD(grainalloc_new), LOOM_METHOD(grainalloc_free),
                         sizeof(GrainAlloc), nullptr, A_DEFLONG, 0);
  class_addmethod(c, LOOM_METHOD(grainalloc_reset), "reset", 0);
  class_addmethod(c, LOOM_METHOD(grainalloc_active), "active", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(grainalloc_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(grainalloc_assist), "assist", A_CANT, 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  grainalloc_class = c;
  return 0;
}
