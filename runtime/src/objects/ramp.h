// The breakpoint ramps behind line~, curve~ and number~: a queue of segments, each a target,
// a length in samples and a curve, handed from the message side to the audio side.
//
// Messages fill a pending queue under a spin flag (signal_object.h) and bump a serial number;
// the perform routine takes the queue at the start of a vector when the serial moved.
#pragma once

namespace loom::rt::signal {

struct Segment {
  double target;
  double ms;     // converted to samples when the audio side takes the queue
  double curve;  // -1 .. 1, 0 straight
};

enum { kMostSegments = 128 };

enum class RampCommand { Segments, Stop, Pause, Resume };

// Lives zeroed inside an object record; all state is plain data.
struct Ramp {
  // ---- message side -------------------------------------------------------------
  int flag;    // held while `pending` is written or read
  int serial;  // bumped per command
  RampCommand pendingKind;
  int pendingCount;
  Segment pending[kMostSegments];

  // ---- audio side ---------------------------------------------------------------
  int seen;
  double value;  // the last sample written
  double start;  // the current segment's start value
  Segment active[kMostSegments];
  int count, at;      // segments taken, the one running
  long length, done;  // the running segment's length and samples written
  bool paused;
};

// Message side: replace the queue (`count` segments), or stop, pause or resume.
void ramp_post(Ramp &r, RampCommand kind, const Segment *segments, int count);
// Audio side: jump to a value at once (before processing starts).
void ramp_set(Ramp &r, double value);
// Audio side: n samples into out at rate sr; true when the last segment ended in them.
bool ramp_run(Ramp &r, float *out, long n, double sr);

// The curve's shape at p in [0, 1]: p itself for 0, an exponential bend otherwise (slow
// start for positive curves, fast start for negative ones).
double curve_shape(double curve, double p);

}  // namespace loom::rt::signal
