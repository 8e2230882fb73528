// The creation arguments both patch hosts read:
//   [patch name] ["declareio"] [signal ins] [signal outs] [message ins] [message outs]
//   [threads] ["args" patch arguments...]
// (patchchain~ has no thread count).
#pragma once

#include "common.h"

struct HostArgs {
  t_symbol *patchName = nullptr;  // null: load nothing at creation
  long sigInCount = 2;
  long sigOutCount = 2;
  long msgInCount = 2;
  long msgOutCount = 2;
  long threadCount = 1;           // only when read with a thread count
  long patchArgCount = 0;
  t_atom patchArgs[kMaxPatchArgs] = {};
};

// `processors` > 0 reads the thread count (clamped to 1 ... processors, default processors);
// 0 reads none.
HostArgs host_read_args(long argc, const t_atom *argv, long processors);
