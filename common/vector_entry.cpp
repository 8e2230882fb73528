#include "vector_entry.h"

#include <cstdarg>

t_int *vector_entry(t_int *w) {
  loom_setcsr(loom_getcsr() | LOOM_CSR_FTZ | LOOM_CSR_DAZ);
  w[0] = w[1];
  auto kernel = reinterpret_cast<t_perfroutine>(w[1]);
  return kernel(w);
}

void vector_entry_add(t_perfroutine kernel, int n, ...) {
  if (n < 0 || n > VECTOR_ENTRY_MAX_WORDS) {
    error("vector_entry_add: %d words asked for, at most %d fit", n, int(VECTOR_ENTRY_MAX_WORDS));
    return;
  }
  void *words[VECTOR_ENTRY_MAX_WORDS + 1];
  words[0] = reinterpret_cast<void *>(kernel);
  va_list args;
  va_start(args, n);
  for (int i = 1; i <= n; ++i) words[i] = va_arg(args, void *);
  va_end(args);
  dsp_addv(vector_entry, n + 1, words);
}
