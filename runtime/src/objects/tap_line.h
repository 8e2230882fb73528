// The delay line tapin~ writes and tapout~ reads. tapin~'s outlet is a message outlet: when the
// chain is built, tapin~ hands its line to every tapout~ connected there, so the cord carries
// no signal and a feedback loop from tapout~ back into tapin~ is no signal loop.
#pragma once

#include "signal_object.h"

namespace loom::rt::signal {

struct TapLine {
  t_pxobject ob;
  float *line;  // `size` samples, a power of two
  long size;
  long written;  // samples written since the chain was built
  long vectors;  // vectors written since the chain was built
  double maxMs;
  double sr;
  int frozen;         // "freeze 1": the line keeps what it has
  void *out;          // tapconnect outlet
  void *readers[64];  // the tapout~ objects holding this line, to tell them when it goes
  long readerCount;
};

// From tapout~: stop or start being told about `line` going away.
void tap_line_forget_reader(TapLine *line, void *reader);

}  // namespace loom::rt::signal
