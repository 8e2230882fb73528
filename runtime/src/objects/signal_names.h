// The named buses send~ and receive~ meet on. A bus, like a symbol, lasts as long as the
// process; its vector only ever grows and a replaced vector is kept, so a receive~ in any chain
// reads valid memory at any time without a lock.
//
// A receive~ that runs before its send~ in the chain hears the previous vector.
#pragma once

#include "loom/loom.h"

namespace loom::rt::signal {

struct SignalBus {
  float *vector;  // current block (atomic pointer)
  long length;    // samples written per vector (atomic); 0 while no send~ writes
  void *sender;   // the send~ writing it, or null (main context only)
};

// The bus of that name, made on first use (main context).
SignalBus *signal_bus(t_symbol *name);
// Makes the bus's vector hold at least n samples (from send~'s "dsp"); null without memory.
float *signal_bus_vector(SignalBus *bus, long n);

}  // namespace loom::rt::signal
