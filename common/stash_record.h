// The stash~ record and the layout of its sample block. Readers in other modules read these
// fields straight from a stash~'s memory, so the order and offsets below are an interface
// between modules and are pinned by the static_asserts at the end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "loom/loom.h"

// Sample format codes; for the integer formats the code is the byte width.
enum SampleFormat : int32_t { Float32 = 0, Int16 = 2, Int24 = 3, Int32 = 4 };

struct Stash {
  t_pxobject header;
  t_symbol *name;     // the name this object is bound to, or null
  char *memory;       // the sample block of the last load, or null
  char *samples;      // frame 0 inside memory
  double sampleRate;  // Hz
  int32_t frames;
  int32_t channels;        // interleaved channels held
  int32_t format;          // SampleFormat
  int32_t valid;           // 1 while the fields above describe usable data
  volatile int32_t inUse;  // users of the data; atomic add and subtract only
  void *loadedOutlet;
};

// Bytes per sample of a format, 0 for a code that is not a format.
constexpr int32_t sample_width(int32_t format) {
  switch (format) {
    case Float32:
      return 4;
    case Int16:
      return 2;
    case Int24:
      return 3;
    case Int32:
      return 4;
    default:
      return 0;
  }
}

// Zero samples kept before frame 0 and after the last frame. Readers fetch one frame before
// and up to three frames after the range they play (the frame at the exclusive end and its
// two neighbours), plus the byte before a 24-bit sample, without bounds checks. Up to 15
// channels that is 16 samples before and 48 after; wider files get whole multiples of those,
// so the neighbours of every channel stay inside the block.
constexpr int64_t stash_guard_before(int64_t channels) { return 16 * ((channels + 1 + 15) / 16); }
constexpr int64_t stash_guard_after(int64_t channels) { return 48 * ((channels + 15) / 16); }

// Whole frames before frame 0 that lie in the guard, with room for the byte that a 24-bit
// read takes before its sample.
constexpr int32_t stash_guard_frames_before(int32_t channels) {
  return channels > 0 ? int32_t((stash_guard_before(channels) - 1) / channels) : 0;
}

// A whole block must be addressable with 32-bit byte offsets: the vector readers keep frame
// offsets in 32-bit lanes, counted in bytes for 24-bit data.
constexpr int64_t kMaxBlockBytes = INT32_MAX;
constexpr int64_t kMaxChannels = 1 << 16;

// Bytes of the whole block (guards included) for frames x channels samples of `width` bytes,
// or 0 when that many frames cannot be held.
constexpr int64_t stash_block_bytes(int64_t frames, int64_t channels, int32_t width) {
  if (frames < 0 || frames > INT32_MAX || channels < 1 || channels > kMaxChannels || width < 1) return 0;
  const int64_t bytes =
      (frames * channels + stash_guard_before(channels) + stash_guard_after(channels)) * width;
  return bytes <= kMaxBlockBytes ? bytes : 0;
}

static_assert(std::endian::native == std::endian::little, "samples are kept little-endian in memory");
static_assert(offsetof(Stash, name) == sizeof(t_pxobject));
static_assert(offsetof(Stash, memory) == offsetof(Stash, name) + sizeof(void *));
static_assert(offsetof(Stash, samples) == offsetof(Stash, memory) + sizeof(void *));
static_assert(offsetof(Stash, sampleRate) == offsetof(Stash, samples) + sizeof(void *));
static_assert(offsetof(Stash, frames) == offsetof(Stash, sampleRate) + sizeof(double));
static_assert(offsetof(Stash, channels) == offsetof(Stash, frames) + 4);
static_assert(offsetof(Stash, format) == offsetof(Stash, channels) + 4);
static_assert(offsetof(Stash, valid) == offsetof(Stash, format) + 4);
static_assert(offsetof(Stash, inUse) == offsetof(Stash, valid) + 4, "inUse follows valid");
static_assert(offsetof(Stash, loadedOutlet) == offsetof(Stash, inUse) + 4 + (sizeof(void *) - 4));
static_assert(sizeof(int32_t) == 4 && sizeof(double) == 8);
#if defined(__x86_64__)
static_assert(sizeof(t_pxobject) == 56 && offsetof(Stash, valid) == 100 && sizeof(Stash) == 120);
#endif
static_assert(stash_guard_before(2) == 16 && stash_guard_after(2) == 48);
static_assert(stash_guard_before(16) == 32 && stash_guard_after(16) == 48 && stash_guard_after(17) == 96);
static_assert(stash_block_bytes(0, 1, 2) == 128 && stash_block_bytes(INT32_MAX, 1, 2) == 0);
