// Self-replacing chain entries: a routine added to the chain in front of a kernel that, on its
// first call, puts the kernel into its own chain word and runs it, so every later vector calls
// the kernel directly. The entry here does only that; vector_entry.h adds the processor modes
// that packed kernels want.
//
// Chain words: w[0] the entry (then the kernel), w[1] the kernel, w[2] ... the kernel's own
// words. The kernel reads its words from w[2] on and returns the pointer past its last word.
#pragma once

#include <cstdarg>

#include "loom/loom.h"

enum { CHAIN_ENTRY_MAX_WORDS = 15 };

// The step every entry ends with: from now on the chain calls the kernel itself.
inline t_int *chain_entry_become_kernel(t_int *w) {
  w[0] = w[1];
  return reinterpret_cast<t_perfroutine>(w[1])(w);
}

// During "dsp": adds `entry`, `kernel` and the kernel's `n` words (at most
// CHAIN_ENTRY_MAX_WORDS) to the chain being built.
inline void chain_entry_addv(t_perfroutine entry, t_perfroutine kernel, int n, va_list args) {
  if (n < 0 || n > CHAIN_ENTRY_MAX_WORDS) {
    error("chain entry: %d words asked for, at most %d fit", n, int(CHAIN_ENTRY_MAX_WORDS));
    return;
  }
  void *words[CHAIN_ENTRY_MAX_WORDS + 1];
  words[0] = reinterpret_cast<void *>(kernel);
  for (int i = 1; i <= n; ++i) words[i] = va_arg(args, void *);
  dsp_addv(entry, n + 1, words);
}

// The entry that leaves the processor's floating-point modes as they are: for kernels whose
// own flushes keep denormal numbers out of their state.
t_int *chain_entry(t_int *w);

// During "dsp": adds chain_entry, `kernel` and the kernel's `n` pointer-sized words.
void chain_entry_add(t_perfroutine kernel, int n, ...);
