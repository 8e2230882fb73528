/*
 * Queues SIMD kernels behind an entry that sets denormal modes first.
 */
#include "vector_entry.h"

t_int *vector_entry(t_int *w) {
  // ORed in, so the thread's other control bits stay as they were.
  loom_setcsr(loom_getcsr() | LOOM_CSR_FTZ | LOOM_CSR_DAZ);
  return chain_entry_become_kernel(w);
}

void vector_entry_add(t_perfroutine kernel, int n, ...) {
  va_list args;
  va_start(args, n);
  chain_entry_addv(vector_entry, kernel, n, args);
  va_end(args);
}
