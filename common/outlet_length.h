// Outlets take at most SHRT_MAX atoms per message. Objects that pass on messages of any length
// refuse a longer one with a line in the log rather than cut it to a wrong count.
#pragma once

#include <climits>

#include "loom/loom.h"

inline bool outlet_length_fits(t_object *x, long argc) {
  if (argc <= SHRT_MAX) return true;
  object_error(x, "a message of %ld atoms is longer than the %d that can be sent", argc, SHRT_MAX);
  return false;
}
