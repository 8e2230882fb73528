// The frame shared by stashlookup~ and stashlookupmulti~: a range of one channel of a buffer~ or
// stash~ played from a 0..1 position signal (plus, for the multi reader, a frame offset signal),
// with work memory borrowed from a patch host's slot when the reader lives in a hosted patch.
#pragma once

#include <cstdint>

#include "buffer_access.h"
#include "poolclient.h"

// How a reader runs: chosen at "dsp" from the processor's features and the vector.
enum ReadPath : int32_t { ReadScalar, ReadSse2, ReadAvx2, ReadAvx512 };

// The reader keeps reading the object it found until the next "set" or "dsp", whatever becomes
// of the name's binding; it is attached to that object and lets go of it when told "free".
struct StashReader {
  t_pxobject header;
  t_object *buffer;  // last found by name, or null; changed only by stash_reader_hold
  t_symbol *bufferName;
  int32_t startFrame;  // never negative
  int32_t endFrame;    // exclusive, never negative
  int32_t channel;     // from 1
  int32_t interp;      // InterpType
  void *ownWork;       // work memory of our own, or null
  void **workRef;      // where perform finds the work memory: &ownWork or a host slot's field
  PoolClient host;     // the patch host and slot found at creation, or none
  t_int32 reading;     // 1 while a perform call may be using `buffer`
  int32_t path;        // ReadPath, set at "dsp"
};

// Offsets are held to this many frames either way before they are added, so the sum stays
// inside 32 bits; any buffer a reader can address is shorter.
constexpr float kStashOffsetLimit = 1073741824.0f;  // 2^30

// What one vector reads, worked out once from the buffer's state at this vector.
struct StashRange {
  const char *base;  // start frame, channel 0
  int32_t channels;
  int32_t channel;  // from 0
  int32_t format;
  float length;        // frames from start to end, negative when start is past end
  int32_t lastRel;     // highest index (relative to base) the multi reader reads at
  int32_t lowestRel;   // lowest index whose neighbours stay inside the zero guard before frame 0
  int32_t offsetStep;  // index to gather offset: channels, or bytes for Int24
};

// The range [startFrame, endFrame) of channel `channel` (from 1; past the last: the first) cut
// to the buffer.
StashRange stash_range(const BufferInfo &info, int32_t startFrame, int32_t endFrame, int32_t channel);

// The reading routines, all giving the same bits. The SSE2 one needs n a multiple of 8, `out`
// 16-byte aligned and kReaderWorkBytesPerSample * n bytes of 16-byte aligned work memory; the
// others take any n and alignment. The wide ones need the processor features they are named
// for (stash_reader_path tells).
template <bool kOffsets>
void stash_read_scalar(int32_t interp, const StashRange &r, const float *positions, const float *offsets,
                       float *out, long n);
template <bool kOffsets>
void stash_read_sse2(int32_t interp, const StashRange &r, const float *positions, const float *offsets,
                     float *out, long n, char *work);
template <bool kOffsets>
void stash_read_avx2(int32_t interp, const StashRange &r, const float *positions, const float *offsets,
                     float *out, long n);
template <bool kOffsets>
void stash_read_avx512(int32_t interp, const StashRange &r, const float *positions, const float *offsets,
                       float *out, long n);

// The fastest path this processor has for `n` samples written to `out`.
ReadPath stash_reader_path(long n, const float *out);

// Bytes of work memory per sample of a vector: offsets, fractions and three value arrays (the
// output vector is the first value array).
constexpr long kReaderWorkBytesPerSample = 20;

// Creation: name [start] [end] [channel], host detection. The caller has made the record and
// its inlets; this makes the signal outlet.
void stash_reader_setup(StashReader *x, long argc, t_atom *argv);
void stash_reader_free(StashReader *x);
// Adds the reader's messages (set, interp, startsamp, endsamp, chan, notify) to its class.
void stash_reader_add_methods(t_class *c);

// In "dsp": renews the work memory and the buffer and chooses the path for `n` samples
// written to `out`.
void stash_reader_prepare(StashReader *x, long n, const float *out);

// One signal vector; `offsets` is the frame offset signal (multi reader only).
template <bool kOffsets>
void stash_reader_run(StashReader *x, const float *positions, const float *offsets, float *out, long n);
