// The frame shared by stashlookup~ and stashlookupmulti~: a range of one channel of a buffer~ or
// stash~ played from a 0..1 position signal (plus, for the multi reader, a frame offset signal),
// with work memory borrowed from a patch host's slot when the reader lives in a hosted patch.
#pragma once

#include <cstdint>

#include "buffer_access.h"
#include "poolclient.h"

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
};

// Bytes of work memory per sample of a vector: offsets, fractions and three value arrays (the
// output vector is the first value array).
constexpr long kReaderWorkBytesPerSample = 20;

// Creation: name [start] [end] [channel], host detection. The caller has made the record and
// its inlets; this makes the signal outlet.
void stash_reader_setup(StashReader *x, long argc, t_atom *argv);
void stash_reader_free(StashReader *x);
// Adds the reader's messages (set, interp, startsamp, endsamp, chan, notify) to its class.
void stash_reader_add_methods(t_class *c);

// In "dsp": renews the work memory and the buffer; true when the vector routine can run on `n`
// samples written to `out`.
bool stash_reader_prepare(StashReader *x, long n, const float *out);

// One signal vector; `offsets` is the frame offset signal (multi reader only).
template <bool kOffsets, bool kVector>
void stash_reader_run(StashReader *x, const float *positions, const float *offsets, float *out, long n);
