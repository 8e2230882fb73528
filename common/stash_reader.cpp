#include "stash_reader.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kDefaultEnd = 512;

// The host's scratch field for our slot once it has agreed to make room for `bytes`, else null.
void **host_scratch(StashReader *x, long bytes) {
  static t_symbol *const resize = gensym("temp_mem_resize");
  static t_symbol *const getMem = gensym("get_temp_mem");
  if (poolclient_slot_call(x->host, resize, bytes) == 0) return nullptr;
  return reinterpret_cast<void **>(poolclient_slot_call(x->host, getMem));
}

void free_own_work(StashReader *x) {
  std::free(x->ownWork);
  x->ownWork = nullptr;
}

int32_t clamp_nonnegative(t_atom_long v) { return v < 0 ? 0 : int32_t(v); }

// The buffer perform reads from now on. A perform call already running may still be using
// the one before, so this returns only once that call has finished: after it, nothing of
// ours touches the old object, which may then be freed. Perform raises `reading` before it
// loads the pointer and this stores the pointer before it looks at `reading`, both with full
// barriers, so one of the two always sees the other.
void reader_hold(StashReader *x, t_object *buffer) {
  t_object *old = x->buffer;
  if (old == buffer) return;
  std::atomic_ref<t_object *>(x->buffer).store(buffer);
  while (loom_atomic_load32(&x->reading)) loom_thread_yield();
  if (old) object_detach_byptr(x, old);
  if (buffer) object_attach_byptr(x, buffer);
}

void reader_set(StashReader *x, t_symbol *s) {
  if (!s || !*s->s_name) return;
  t_object *found = buffer_lookup(s);
  if (!found) {
    object_error(&x->header.z_ob, "no buffer %s", s->s_name);
    return;
  }
  reader_hold(x, found);
  x->bufferName = s;
}

// The object we read is being freed: silence until the next "set" or "dsp" finds another.
t_max_err reader_notify(StashReader *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  static t_symbol *const freeing = gensym("free");
  if (msg == freeing && sender == x->buffer) reader_hold(x, nullptr);
  return MAX_ERR_NONE;
}

// Any other symbol is ignored, and the interpolation stays as it was.
void reader_interp(StashReader *x, t_symbol *s) {
  if (const int32_t kind = interp_type_from_symbol(s)) x->interp = kind;
}

void reader_startsamp(StashReader *x, t_atom_long v) { x->startFrame = clamp_nonnegative(v); }
void reader_endsamp(StashReader *x, t_atom_long v) { x->endFrame = clamp_nonnegative(v); }
void reader_chan(StashReader *x, t_atom_long v) { x->channel = v < 1 ? 1 : int32_t(v); }

// Scalar forms of the vector steps, operand for operand: a position that is not a number
// clamps to 0, an offset that is not a number counts as 0.
inline float clamp_position(float p) {
  p = p > 0.0f ? p : 0.0f;
  return p < 1.0f ? p : 1.0f;
}

inline int32_t offset_frames(float o) {
  if (o != o) return 0;
  o = o > -kStashOffsetLimit ? o : -kStashOffsetLimit;
  o = o < kStashOffsetLimit ? o : kStashOffsetLimit;
  return int32_t(o);
}

// Low 32 bits of a * b in each lane (SSE2 has no packed 32-bit multiply).
inline __m128i mul_lo32(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i select32(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

}  // namespace

void stash_reader_setup(StashReader *x, long argc, t_atom *argv) {
  outlet_new(x, "signal");
  t_symbol *name = argc > 0 ? atom_getsym(argv) : nullptr;
  x->bufferName = name && *name->s_name ? name : nullptr;
  const t_atom_long start = argc > 1 ? atom_getlong(argv + 1) : 0;
  const t_atom_long end = argc > 2 ? atom_getlong(argv + 2) : 0;
  const int32_t a = clamp_nonnegative(start);
  const int32_t b = end > 0 ? int32_t(end) : kDefaultEnd;
  x->startFrame = std::min(a, b);
  x->endFrame = std::max(a, b);
  reader_chan(x, argc > 3 ? atom_getlong(argv + 3) : 1);
  x->interp = Linear;
  x->path = ReadScalar;
  x->buffer = nullptr;
  x->reading = 0;
  x->ownWork = nullptr;
  x->workRef = &x->ownWork;
  x->host = poolclient_find();
}

void stash_reader_free(StashReader *x) {
  z_dsp_free(&x->header);
  free_own_work(x);
}

void stash_reader_add_methods(t_class *c) {
  class_addmethod(c, LOOM_METHOD(reader_set), "set", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(reader_interp), "interp", A_SYM, 0);
  class_addmethod(c, LOOM_METHOD(reader_startsamp), "startsamp", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(reader_endsamp), "endsamp", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(reader_chan), "chan", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(reader_notify), "notify", A_CANT, 0);
}

StashRange stash_range(const BufferInfo &info, int32_t startFrame, int32_t endFrame, int32_t channel) {
  const int32_t start = std::min(startFrame, info.frames);
  const int32_t end = std::min(endFrame, info.frames);
  const int64_t length = int64_t(end) - start;
  // Rounded toward zero, so that position 1 never lands past the end frame.
  float lengthF = float(length);
  if (std::fabs(double(lengthF)) > std::fabs(double(length))) lengthF = std::nextafter(lengthF, 0.0f);
  const int32_t width = sample_width(info.format);
  const int32_t last = info.frames > 0 ? info.frames - 1 : 0;
  return StashRange{info.samples + int64_t(start) * info.channels * width,
                    info.channels,
                    channel - 1 < info.channels ? channel - 1 : 0,
                    info.format,
                    lengthF,
                    last - start,
                    1 - info.guardFrames - start,
                    info.channels * (info.format == Int24 ? 3 : 1)};
}

template <bool kOffsets>
void stash_read_scalar(int32_t interp, const StashRange &r, const float *positions, const float *offsets,
                       float *out, long n) {
  for (long k = 0; k < n; ++k) {
    const float q = clamp_position(positions[k]) * r.length;
    const int32_t i = int32_t(q);
    const float frac = q - float(i);
    int32_t index = i;
    if constexpr (kOffsets) {
      index = i + offset_frames(offsets[k]);
      index = index > r.lastRel ? r.lastRel : index;
      index = index < r.lowestRel ? r.lowestRel : index;
    }
    auto at = [&](int32_t frame) {
      return buffer_read_sample(r.base, r.format, r.channels, r.channel, frame);
    };
    if (interp == Linear)
      out[k] = interp_linear(frac, at(index), at(index + 1));
    else
      out[k] = interp_scalar(interp, frac, at(index - 1), at(index), at(index + 1), at(index + 2));
  }
}

template <bool kOffsets>
void stash_read_sse2(int32_t interp, const StashRange &r, const float *positions, const float *offsets,
                     float *out, long n, char *work) {
  auto *offsetArray = reinterpret_cast<int32_t *>(work);
  auto *fractions = reinterpret_cast<float *>(work + 4 * n);
  float *const values[4] = {out, reinterpret_cast<float *>(work + 8 * n),
                            reinterpret_cast<float *>(work + 12 * n),
                            reinterpret_cast<float *>(work + 16 * n)};
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), length = _mm_set1_ps(r.length);
  const __m128 lowLimit = _mm_set1_ps(-kStashOffsetLimit), highLimit = _mm_set1_ps(kStashOffsetLimit);
  const __m128i last = _mm_set1_epi32(r.lastRel), lowest = _mm_set1_epi32(r.lowestRel);
  const __m128i step = _mm_set1_epi32(r.offsetStep);
  auto four = [&](long k) {
    // max before min, with the position first: a NaN lane takes 0.
    const __m128 p = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(positions + k), zero), one);
    const __m128 q = _mm_mul_ps(p, length);
    const __m128i i = _mm_cvttps_epi32(q);
    _mm_store_ps(fractions + k, _mm_sub_ps(q, _mm_cvtepi32_ps(i)));
    __m128i index = i;
    if constexpr (kOffsets) {
      __m128 o = _mm_loadu_ps(offsets + k);
      o = _mm_and_ps(o, _mm_cmpord_ps(o, o));
      o = _mm_min_ps(_mm_max_ps(o, lowLimit), highLimit);
      index = _mm_add_epi32(i, _mm_cvttps_epi32(o));
      index = select32(_mm_cmpgt_epi32(index, last), last, index);
      index = select32(_mm_cmplt_epi32(index, lowest), lowest, index);
    }
    _mm_store_si128(reinterpret_cast<__m128i *>(offsetArray + k), mul_lo32(index, step));
  };
  for (long k = 0; k < n; k += 8) {
    four(k);
    four(k + 4);
  }
  interp_vector(interp, r.format, r.base, r.channels, r.channel, offsetArray, fractions, values, out,
                int32_t(n));
}

template void stash_read_scalar<false>(int32_t, const StashRange &, const float *, const float *, float *,
                                       long);
template void stash_read_scalar<true>(int32_t, const StashRange &, const float *, const float *, float *,
                                      long);
template void stash_read_sse2<false>(int32_t, const StashRange &, const float *, const float *, float *, long,
                                     char *);
template void stash_read_sse2<true>(int32_t, const StashRange &, const float *, const float *, float *, long,
                                    char *);

ReadPath stash_reader_path(long n, const float *out) {
  if (!buffer_access_sse2()) return ReadScalar;
  if (loom_has_avx2_fma()) return loom_has_avx512() ? ReadAvx512 : ReadAvx2;
  // The SSE2 kernels store four lanes at a time, aligned, and convert positions eight at a time.
  if (n >= 8 && n % 8 == 0 && (reinterpret_cast<uintptr_t>(out) & 15) == 0) return ReadSse2;
  return ReadScalar;
}

void stash_reader_prepare(StashReader *x, long n, const float *out) {
  free_own_work(x);
  const long bytes = kReaderWorkBytesPerSample * std::max(n, 1L);
  // The host's memory only when it agreed to the size and gave us our slot's field; otherwise
  // our own, so perform always finds its work memory through workRef.
  if (void **hostField = host_scratch(x, bytes)) {
    x->workRef = hostField;
  } else {
    x->ownWork = std::aligned_alloc(16, size_t(bytes + 15) / 16 * 16);
    if (!x->ownWork) object_error(&x->header.z_ob, "could not allocate %ld bytes of work memory", bytes);
    x->workRef = &x->ownWork;
  }
  if (x->bufferName) {
    if (t_object *found = buffer_lookup(x->bufferName))
      reader_hold(x, found);
    else
      object_error(&x->header.z_ob, "no buffer %s", x->bufferName->s_name);
  }
  x->path = stash_reader_path(n, out);
}

template <bool kOffsets>
void stash_reader_run(StashReader *x, const float *positions, const float *offsets, float *out, long n) {
  // See reader_hold: while `reading` is up, the object loaded here is not freed.
  loom_atomic_store32(&x->reading, 1);
  t_object *buffer = std::atomic_ref<t_object *>(x->buffer).load();
  const int32_t path = x->path;
  char *work = path == ReadSse2 ? static_cast<char *>(*x->workRef) : nullptr;
  // Disabled, the reader writes silence: its output vector holds another object's samples
  // from earlier in the tick once the chain has reused it.
  if (x->header.z_disabled || !buffer || (path == ReadSse2 && !work)) {
    std::memset(out, 0, sizeof(float) * size_t(n));
    loom_atomic_store32(&x->reading, 0);
    return;
  }
  // Claim before looking at validity: a loader lowers validity before it checks for claims, so
  // either it sees ours and refuses, or we see its lowered flag.
  buffer_claim(buffer);
  BufferInfo info;
  if (!buffer_info(buffer, &info)) {
    std::memset(out, 0, sizeof(float) * size_t(n));
  } else {
    const StashRange r = stash_range(info, x->startFrame, x->endFrame, x->channel);
    switch (path) {
      case ReadAvx512:
        stash_read_avx512<kOffsets>(x->interp, r, positions, offsets, out, n);
        break;
      case ReadAvx2:
        stash_read_avx2<kOffsets>(x->interp, r, positions, offsets, out, n);
        break;
      case ReadSse2:
        stash_read_sse2<kOffsets>(x->interp, r, positions, offsets, out, n, work);
        break;
      default:
        stash_read_scalar<kOffsets>(x->interp, r, positions, offsets, out, n);
    }
  }
  buffer_release(buffer);
  loom_atomic_store32(&x->reading, 0);
}

template void stash_reader_run<false>(StashReader *, const float *, const float *, float *, long);
template void stash_reader_run<true>(StashReader *, const float *, const float *, float *, long);
