// tapfold~: convolves its input with up to 2044 taps taken from one channel of a buffer~ or
// stash~, directly in the time domain and with no added latency: each output sample is the
// dot product of the kernel with the latest input samples, the current one included.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "buffer_claim.h"
#include "tapfold_dot.h"
#include "tapfold_kernels.h"
#include "vector_entry.h"

namespace {

constexpr int32_t kRing = 4096;
// Zeros after the history: the wide dot product loads whole vectors of the window, and the
// last of them reaches one sample past the newest. 16 keeps the block whole cache lines.
constexpr int32_t kHistorySlack = 16;
// A vector and a whole kernel must fit in the ring at once.
constexpr long kMaxVector = 2048;

struct TapFold {
  t_pxobject header;
  void *obex;
  TapKernels kernels;
  float *history;  // two copies of a kRing-sample ring, the second directly after the first
  int32_t writePos;
  t_atom_long chan;    // attribute, from 1, clipped to 1..4
  t_atom_long offset;  // attribute, first frame of the kernel, at least 0
  t_atom_long length;  // attribute, taps asked for, 0 to 2044, 0 for the rest of the buffer
  char memoryOk;
  float *memory;  // the kernel slots and the history in one block
};

t_class *tapfold_class = nullptr;

t_max_err tapfold_length_set(TapFold *x, void *, long argc, t_atom *argv) {
  if (argc < 1) return MAX_ERR_GENERIC;
  t_atom_long n = atom_getlong(argv);
  if (n < 0) n = 0;
  if (n > kTapMaxLength) {
    object_error(&x->header.z_ob,
                 "requested length greater than internal buffer size - buffer length is set to %d",
                 int(kTapMaxLength));
    n = kTapMaxLength;
  }
  x->length = n;
  return MAX_ERR_NONE;
}

void tapfold_set(TapFold *x, t_symbol *name) {
  t_object *buffer = buffer_lookup(name);
  if (!x->memoryOk) return;
  if (!buffer) {
    object_error(&x->header.z_ob, "%s is not a valid buffer", name->s_name);
    return;
  }
  BufferClaim claim;
  BufferInfo info;
  if (!claim.hold(buffer, &info)) return;
  int64_t taps = int64_t(info.frames) - x->offset;
  if (x->length != 0) {
    if (taps > x->length)
      taps = x->length;
    else if (taps < x->length)
      object_error(&x->header.z_ob,
                   "buffer is shorter than requested length (after offset has been applied)");
  }
  taps = std::clamp<int64_t>(taps, 0, kTapMaxLength);
  // A channel the buffer does not have reads the first, as the readers do.
  const int32_t channel = x->chan <= info.channels ? int32_t(x->chan) - 1 : 0;
  const int32_t padded = (int32_t(taps) + 15) & ~15;
  const int32_t slot = x->kernels.writable();
  float *kernel = x->kernels.taps[slot];
  std::memset(kernel, 0, size_t(padded - taps) * sizeof(float));
  buffer_read_channel(info, channel, x->offset, taps, kernel + padded - taps, true);
  x->kernels.offer(slot, int32_t(taps));
}

// Writes the vector into both copies of the ring, wrapping at its end for any vector size.
void ring_write(TapFold *x, const float *in, int32_t n) {
  const int32_t first = std::min(n, kRing - x->writePos);
  float *h = x->history;
  std::memcpy(h + x->writePos, in, size_t(first) * sizeof(float));
  std::memcpy(h + kRing + x->writePos, in, size_t(first) * sizeof(float));
  std::memcpy(h, in + first, size_t(n - first) * sizeof(float));
  std::memcpy(h + kRing, in + first, size_t(n - first) * sizeof(float));
}

template <TapDot kDot>
t_int *tapfold_perform(t_int *w) {
  const auto *in = reinterpret_cast<const float *>(w[2]);
  auto *out = reinterpret_cast<float *>(w[3]);
  const auto n = int32_t(w[4]);
  auto *x = reinterpret_cast<TapFold *>(w[5]);
  const int32_t slot = x->kernels.take();
  const int32_t taps = x->kernels.lengths[slot];
  const int32_t start = x->writePos;
  ring_write(x, in, n);  // before any output: the input may be the output vector
  x->writePos = (start + n) % kRing;
  if (taps == 0) {
    std::memset(out, 0, size_t(n) * sizeof(float));
    return w + 6;
  }
  // Output i ends its window at ring position start + i, read from the second copy; the
  // outputs after the ring's end read from the start of the first copy on.
  const int32_t padded = (taps + 15) & ~15;
  const float *kernel = x->kernels.taps[slot];
  const int32_t before = std::min(n, kRing - start);
  kDot(kernel, x->history + start + kRing + 1 - padded, out, before, padded);
  if (before < n) kDot(kernel, x->history + kRing + 1 - padded, out + before, n - before, padded);
  return w + 6;
}

t_int *tapfold_silent(t_int *w) {
  std::memset(reinterpret_cast<float *>(w[3]), 0, size_t(w[4]) * sizeof(float));
  return w + 6;
}

void tapfold_dsp(TapFold *x, t_signal **sp, short *) {
  const long n = sp[0]->s_n;
  t_perfroutine routine;
  if (!x->memoryOk) {  // said at creation; there is no ring to convolve
    routine = tapfold_silent;
  } else if (n > kMaxVector) {
    object_error(&x->header.z_ob, "vector size %ld is more than %ld; the output is silent", n, kMaxVector);
    routine = tapfold_silent;
  } else if (loom_has_sse2() && loom_has_avx2_fma()) {
    routine = tapfold_perform<tapfold_dot_avx2>;
  } else if (loom_has_sse2()) {
    routine = tapfold_perform<tapfold_dot_sse>;
  } else {
    routine = tapfold_perform<tapfold_dot_scalar>;
  }
  vector_entry_add(routine, 4, sp[0]->s_vec, sp[1]->s_vec, reinterpret_cast<void *>(t_int(n)), x);
}

void tapfold_assist(TapFold *, void *, long which, long, char *text) {
  std::snprintf(text, ASSIST_STRING_MAX, "%s",
                which == ASSIST_INLET ? "(signal) Input" : "(signal) Convolved Output");
}

void *tapfold_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<TapFold *>(object_alloc(tapfold_class));
  if (!x) return nullptr;
  z_dsp_setup(&x->header, 1);
  outlet_new(x, "signal");
  x->chan = 1;
  x->offset = 0;
  x->length = 0;
  x->writePos = 0;
  attr_args_process(x, short(argc), argv);
  constexpr size_t kFloats = 3 * kTapSlotFloats + 2 * kRing + kHistorySlack;
  static_assert(kFloats * sizeof(float) % 64 == 0, "aligned_alloc takes whole multiples of the alignment");
  x->memory = static_cast<float *>(std::aligned_alloc(64, kFloats * sizeof(float)));
  x->memoryOk = x->memory != nullptr;
  if (!x->memoryOk) {
    object_error(&x->header.z_ob, "couldn't allocate enough memory.....");
    return x;
  }
  std::memset(x->memory, 0, kFloats * sizeof(float));
  x->kernels.init(x->memory);
  x->history = x->memory + 3 * kTapSlotFloats;
  return x;
}

void tapfold_free(TapFold *x) {
  z_dsp_free(&x->header);
  std::free(x->memory);
}

void add_long_attribute(t_class *c, const char *name, long offset, method setter, double min, double max,
                        bool clipMax) {
  void *attr = attr_offset_new(name, gensym("long"), 0, nullptr, setter, offset);
  if (!setter) attr_addfilter_clip(attr, min, max, 1, clipMax);
  class_addattr(c, attr);
}

}  // namespace

LOOM_MODULE_MAIN {
  buffer_access_init();
  t_class *c = class_new("tapfold~", LOOM_METHOD(tapfold_new), LOOM_METHOD(tapfold_free), sizeof(TapFold),
                         nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(TapFold, obex));
  class_dspinit(c);
  add_long_attribute(c, "length", offsetof(TapFold, length), LOOM_METHOD(tapfold_length_set), 0, 0, false);
  add_long_attribute(c, "offset", offsetof(TapFold, offset), nullptr, 0, 0, false);
  add_long_attribute(c, "chan", offsetof(TapFold, chan), nullptr, 1, 4, true);
  class_addmethod(c, LOOM_METHOD(tapfold_set), "set", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(object_obex_quickref), "quickref", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(tapfold_dsp), "dsp", A_CANT, 0);
  class_addmethod(c, LOOM_METHOD(tapfold_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  tapfold_class = c;
  return 0;
}
