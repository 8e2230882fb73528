/*
 * Finds buffer~ and stash~ objects by name, describes their sample memory in one common form, and
 * turns samples of four formats into floats. Integer samples are first moved to the top of a
 * 32-bit word, so a single scale of 2^-31 serves 16, 24 and 32 bits. The block readers gather such
 * words and then convert them, and the interpolator gathers each neighbouring point for the whole
 * vector before it runs a kernel over four lanes at a time. Symbols and the SSE2 flag are shared
 * state filled by buffer_access_init, which has to run before any lookup. Callers claim a buffer
 * before they take its description, and release it when they are done.
 */
#include "buffer_access.h"

#include <emmintrin.h>

#include <atomic>
#include <cstring>

#include "loom/buffer.h"

namespace {

// Written by buffer_access_init and only read afterwards. The symbols are compared by pointer,
// which works because gensym returns the same symbol for the same text.
struct LibraryState {
  t_symbol *bufferClass = nullptr;
  t_symbol *stashClass = nullptr;
  t_symbol *interpNames[4] = {};
  bool sse2 = false;
};
LibraryState state;

// 4.65661287e-10 rounded to single precision: exactly 2^-31.
constexpr float kIntScale = 0x1p-31f;

bool is_buffer_obj(const t_object *x) { return class_nameget(x->o_class) == state.bufferClass; }

template <typename T>
T load(const char *p) {
  T v;
  // Copied rather than dereferenced because 24-bit samples start at any byte, where a plain 32-bit
  // read would be misaligned.
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The 32-bit word a sample of `format` gathers to: the float's bits, or the integer at the
// top of the word.
inline int32_t sample_word(int32_t format, const char *samples, int64_t index) {
  switch (format) {
    case Float32:
    case Int32:
      return load<int32_t>(samples + index * 4);
    case Int16:
      // The unsigned steps keep the sign from spreading and the shift well defined: 16384 becomes
      // 0x40000000, which the 2^-31 scale turns into 0.5, and -1 becomes 0xFFFF0000.
      return int32_t(uint32_t(uint16_t(load<int16_t>(samples + index * 2))) << 16);
    case Int24:
      // Starts one byte early so that, in little-endian order, the sample's three bytes fill the
      // top of the word; the low byte belongs to whatever lies before and is masked off. The first
      // sample of frame 0 therefore needs a readable byte in front of it.
      return int32_t(load<uint32_t>(samples + index * 3 - 1) & 0xFFFFFF00u);
    default:
      return 0;
  }
}

// Gathers for Int24 take byte offsets; the others sample offsets.
template <int32_t kFormat>
void gather(const char *base, const int32_t *offsets, int32_t *dest, int32_t count) {
  // An Int24 offset already includes the factor of 3, so it is added as it stands, while the other
  // formats multiply by their width here.
  auto word = [base](int32_t o) {
    if constexpr (kFormat == Int24)
      return int32_t(load<uint32_t>(base + o - 1) & 0xFFFFFF00u);
    else if constexpr (kFormat == Int16)
      return int32_t(uint32_t(uint16_t(load<int16_t>(base + o * 2))) << 16);
    else
      return load<int32_t>(base + int64_t(o) * 4);
  };
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    dest[k] = word(offsets[k]);
    dest[k + 1] = word(offsets[k + 1]);
    dest[k + 2] = word(offsets[k + 2]);
    dest[k + 3] = word(offsets[k + 3]);
    dest[k + 4] = word(offsets[k + 4]);
    dest[k + 5] = word(offsets[k + 5]);
    dest[k + 6] = word(offsets[k + 6]);
    dest[k + 7] = word(offsets[k + 7]);
  }
  for (; k < count; ++k) dest[k] = word(offsets[k]);
  // Fills the last group of four, because interp_run loads whole groups: a count of 6 writes zeros
  // at 6 and 7. dest must have room for them.
  for (; k % 4 != 0; ++k) dest[k] = 0;
}

// Four lanes of a kernel; the same operations in the same order as the scalar kernels.
template <int32_t kInterp>
inline __m128 kernel4(__m128 x, __m128 ym1, __m128 y0, __m128 y1, __m128 y2) {
  if constexpr (kInterp == Linear) {
    return _mm_add_ps(y0, _mm_mul_ps(_mm_sub_ps(y1, y0), x));
  } else {
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 sixth = _mm_set1_ps(0.16666667f);
    // Coefficients of a cubic in x, c[0] being the value at x = 0. A change here needs the same
    // change in the scalar kernel of the header, or the two readers stop agreeing.
    __m128 c[4];
    if constexpr (kInterp == BSpline) {
      // The B-spline smooths instead of passing through its points: at x = 0 it gives (ym1 + 4 y0
      // + y1) / 6, so the points 0, 6, 0 yield 4.
      const __m128 outer = _mm_add_ps(ym1, y1);
      c[0] = _mm_add_ps(_mm_mul_ps(y0, _mm_set1_ps(0.6666667f)), _mm_mul_ps(outer, sixth));
      c[1] = _mm_mul_ps(_mm_sub_ps(y1, ym1), half);
      c[2] = _mm_sub_ps(_mm_mul_ps(outer, half), y0);
      c[3] = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(y2, ym1), sixth), _mm_mul_ps(_mm_sub_ps(y0, y1), half));
    } else if constexpr (kInterp == Hermite) {
      // Hermite passes through y0 at x = 0 and y1 at x = 1, with the slope at each taken as half
      // the difference of its two neighbours.
      c[0] = y0;
      c[1] = _mm_mul_ps(_mm_sub_ps(y1, ym1), half);
      c[2] = _mm_sub_ps(
          _mm_add_ps(_mm_sub_ps(ym1, _mm_mul_ps(y0, _mm_set1_ps(2.5f))), _mm_mul_ps(_mm_set1_ps(2.0f), y1)),
          _mm_mul_ps(y2, half));
      c[3] = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(y0, y1), _mm_set1_ps(1.5f)),
                        _mm_mul_ps(_mm_sub_ps(y2, ym1), half));
    } else {
      // Lagrange is the one cubic through all four points, which lie at x = -1, 0, 1 and 2.
      c[0] = y0;
      c[1] = _mm_sub_ps(
          _mm_sub_ps(_mm_sub_ps(y1, _mm_mul_ps(ym1, _mm_set1_ps(0.33333334f))), _mm_mul_ps(y0, half)),
          _mm_mul_ps(y2, sixth));
      c[2] = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(ym1, y1), half), y0);
      c[3] = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(y2, ym1), sixth), _mm_mul_ps(_mm_sub_ps(y0, y1), half));
    }
    // Horner's scheme, grouped as in the scalar kernels; regrouping the terms would change the
    // rounding.
    return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c[3], x), c[2]), x), c[1]), x),
                      c[0]);
  }
}

// Integer words come out unscaled, in the range of a full 32-bit integer; interp_run applies the
// scale later. p must be 16-byte aligned.
template <int32_t kFormat>
inline __m128 words_to_float(const float *p) {
  if constexpr (kFormat == Float32)
    return _mm_load_ps(p);
  else
    return _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i *>(p)));
}

template <int32_t kInterp, int32_t kFormat>
void interp_run(const char *base, int32_t frameStep, const int32_t *offsets, const float *fractions,
                float *const values[4], float *out, int32_t count) {
  constexpr int32_t kPoints = kInterp == Linear ? 2 : 4;
  // Linear reads y0 and y1; the cubic kinds ym1, y0, y1, y2 (frame steps -1 .. 2).
  constexpr int32_t kFirstStep = kInterp == Linear ? 0 : -1;
  // Each point is gathered with the same offsets from a base moved by whole frames. For stereo
  // floats the frame step is 8 bytes, so a cubic kind gathers from -8, 0, 8 and 16 bytes around
  // y0.
  for (int32_t j = 0; j < kPoints; ++j)
    gather<kFormat>(base + int64_t(kFirstStep + j) * frameStep, offsets,
                    reinterpret_cast<int32_t *>(values[j]), count);
  const __m128 scale = _mm_set1_ps(kIntScale);
  for (int32_t k = 0; k < count; k += 4) {
    const __m128 x = _mm_load_ps(fractions + k);
    __m128 r;
    if constexpr (kInterp == Linear) {
      const __m128 y0 = words_to_float<kFormat>(values[0] + k);
      // The linear kernel ignores ym1 and y2, so y0 merely fills those places.
      r = kernel4<Linear>(x, y0, y0, words_to_float<kFormat>(values[1] + k), y0);
    } else {
      r = kernel4<kInterp>(x, words_to_float<kFormat>(values[0] + k), words_to_float<kFormat>(values[1] + k),
                           words_to_float<kFormat>(values[2] + k), words_to_float<kFormat>(values[3] + k));
    }
    // The kernels are linear in their points, so scaling the result once equals scaling every
    // point, and a power of two adds no rounding outside the denormal range.
    if constexpr (kFormat != Float32) r = _mm_mul_ps(r, scale);
    // values[0] may be the same array as out: the four words at k have been loaded by now, and
    // later groups are still untouched.
    _mm_store_ps(out + k, r);
  }
}

template <int32_t kFormat>
void interp_format(int32_t interp, const char *base, int32_t frameStep, const int32_t *offsets,
                   const float *fractions, float *const values[4], float *out, int32_t count) {
  switch (interp) {
    case Linear:
      return interp_run<Linear, kFormat>(base, frameStep, offsets, fractions, values, out, count);
    case BSpline:
      return interp_run<BSpline, kFormat>(base, frameStep, offsets, fractions, values, out, count);
    case Hermite:
      return interp_run<Hermite, kFormat>(base, frameStep, offsets, fractions, values, out, count);
    case Lagrange:
      return interp_run<Lagrange, kFormat>(base, frameStep, offsets, fractions, values, out, count);
    default:
      return;
  }
}

}  // namespace

void buffer_access_init() {
  state.bufferClass = gensym("buffer~");
  state.stashClass = gensym("stash~");
  const char *names[4] = {"linear", "bspline", "hermite", "lagrange"};
  // The order has to match InterpType, since interp_type_from_symbol returns Linear plus the
  // index: "hermite" at index 2 gives 3.
  for (int i = 0; i < 4; ++i) state.interpNames[i] = gensym(names[i]);
  state.sse2 = loom_has_sse2() != 0;
}

bool buffer_access_sse2() { return state.sse2; }

t_object *buffer_lookup(t_symbol *name) {
  // A symbol with no object bound to it has a null s_thing, which is how a name not in use shows
  // up.
  if (!name || !name->s_thing) return nullptr;
  t_object *x = name->s_thing;
  t_symbol *cls = object_classname(x);
  return cls == state.bufferClass || cls == state.stashClass ? x : nullptr;
}

bool buffer_is_max_buffer(const t_object *buffer) { return buffer && is_buffer_obj(buffer); }

// Writes info only on success. A buffer~ with zero frames passes, so callers have to handle an
// empty range themselves. The description holds a bare pointer into the samples and is good only
// while the caller's claim lasts.
bool buffer_info(t_object *buffer, BufferInfo *info) {
  if (!buffer) return false;
  if (is_buffer_obj(buffer)) {
    auto *b = reinterpret_cast<t_buffer_obj *>(buffer);
    if (!std::atomic_ref<long>(b->b_valid).load() || b->b_nchans < 1 || b->b_frames < 0) return false;
    // Refused rather than read with offsets that would wrap.
    if ((b->b_frames + 2 * BUFFER_GUARD_FRAMES) * b->b_nchans > kMaxBlockBytes / 4) return false;
    *info = {reinterpret_cast<const char *>(b->b_samples), int32_t(b->b_frames), int32_t(b->b_nchans),
             Float32, BUFFER_GUARD_FRAMES};
    return true;
  }
  // Validity is read as the loaders write it, atomically, and before any field it vouches for:
  // a load that was under way when the caller claimed the buffer has lowered it by then.
  auto *s = reinterpret_cast<Stash *>(buffer);
  if (!loom_atomic_load32(&s->valid) || sample_width(s->format) == 0) return false;
  *info = {s->samples, s->frames, s->channels, s->format, stash_guard_frames_before(s->channels)};
  return true;
}

// Returns the stored rate without looking at validity; 0 means there was no buffer.
double buffer_sample_rate(t_object *buffer) {
  if (!buffer) return 0.0;
  if (is_buffer_obj(buffer)) return reinterpret_cast<t_buffer_obj *>(buffer)->b_sr;
  return reinterpret_cast<Stash *>(buffer)->sampleRate;
}

// Both kinds keep a use count under different names. buffer must not be null, as its class is read
// at once.
static volatile t_int32 *in_use_count(t_object *buffer) {
  if (is_buffer_obj(buffer)) return &reinterpret_cast<t_buffer_obj *>(buffer)->b_inuse;
  return &reinterpret_cast<Stash *>(buffer)->inUse;
}

// Each claim needs exactly one release, since the count is a plain sum of the two. BufferClaim
// pairs them for a scope.
void buffer_claim(t_object *buffer) { loom_atomic_add32(in_use_count(buffer), 1); }
void buffer_release(t_object *buffer) { loom_atomic_add32(in_use_count(buffer), -1); }

int32_t interp_type_from_symbol(t_symbol *s) {
  for (int i = 0; i < 4; ++i)
    if (s && s == state.interpNames[i]) return Linear + i;
  return 0;
}

float buffer_read_sample(const char *samples, int32_t format, int32_t channels, int32_t channel,
                         int64_t frame) {
  // Channels are interleaved: channel 1 of 2 at frame 3 is sample 7. Computed in 64 bits so that a
  // large frame number does not wrap.
  const int64_t index = channel + int64_t(channels) * frame;
  if (format == Float32) return load<float>(samples + index * 4);
  if (sample_width(format) == 0) return 0.0f;
  return float(sample_word(format, samples, index)) * kIntScale;
}

void buffer_read_channel(const BufferInfo &info, int32_t channel, int64_t first, int64_t count, float *dest,
                         bool reversed) {
  if (count <= 0) return;
  if (sample_width(info.format) == 0) {
    std::memset(dest, 0, size_t(count) * sizeof(float));
    return;
  }
  for (int64_t k = 0; k < count; ++k) {
    // Reversal changes the frame read and leaves the writing order alone: first 10 and count 4
    // read frames 13, 12, 11, 10.
    const int64_t frame = reversed ? first + count - 1 - k : first + k;
    // dest first receives raw words. For Float32 they already are the result, which is why the
    // function can return right after this loop.
    const int32_t word = sample_word(info.format, info.samples, channel + int64_t(info.channels) * frame);
    std::memcpy(dest + k, &word, sizeof word);
  }
  if (info.format == Float32) return;
  // The words are integers at the top of 32 bits; convert them in place.
  auto convert = [dest](int64_t k) {
    // The element still holds integer bits at this point, so they are copied out before the float
    // replaces them.
    int32_t word;
    std::memcpy(&word, dest + k, sizeof word);
    dest[k] = float(word) * kIntScale;
  };
  int64_t k = 0;
  if (state.sse2) {
    // Converts singly until dest reaches a 16-byte boundary, as the aligned load and store below
    // require: a dest 8 bytes past one takes two steps.
    for (; k < count && (reinterpret_cast<uintptr_t>(dest + k) & 15) != 0; ++k) convert(k);
    const __m128 scale = _mm_set1_ps(kIntScale);
    for (; k + 4 <= count; k += 4) {
      const __m128i words = _mm_load_si128(reinterpret_cast<const __m128i *>(dest + k));
      _mm_store_ps(dest + k, _mm_mul_ps(_mm_cvtepi32_ps(words), scale));
    }
  }
  // Finishes the last one to three values, or does all of them when SSE2 is off.
  for (; k < count; ++k) convert(k);
}

// Picks the format once per call, which keeps the test out of the inner loop. An unknown format
// leaves dest as it was.
void gather_samples(int32_t format, const char *base, const int32_t *offsets, int32_t *dest, int32_t count) {
  switch (format) {
    case Float32:
      return gather<Float32>(base, offsets, dest, count);
    case Int16:
      return gather<Int16>(base, offsets, dest, count);
    case Int24:
      return gather<Int24>(base, offsets, dest, count);
    case Int32:
      return gather<Int32>(base, offsets, dest, count);
    default:
      return;
  }
}

void interp_vector(int32_t interp, int32_t format, const char *base, int32_t channels, int32_t channel,
                   const int32_t *offsets, const float *fractions, float *const values[4], float *out,
                   int32_t count) {
  const int32_t width = sample_width(format);
  if (width == 0) return;
  // The channel is folded into the base, so the offsets carry none and one set can serve several
  // channels. Channel 1 of Int16 starts 2 bytes in.
  const char *channelBase = base + int64_t(channel) * width;
  // In bytes, unlike the offsets of most formats: two channels of Int24 make 6.
  const int32_t frameStep = channels * width;
  switch (format) {
    case Float32:
      return interp_format<Float32>(interp, channelBase, frameStep, offsets, fractions, values, out, count);
    case Int16:
      return interp_format<Int16>(interp, channelBase, frameStep, offsets, fractions, values, out, count);
    case Int24:
      return interp_format<Int24>(interp, channelBase, frameStep, offsets, fractions, values, out, count);
    case Int32:
      return interp_format<Int32>(interp, channelBase, frameStep, offsets, fractions, values, out, count);
    default:
      return;
  }
}
