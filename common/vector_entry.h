// The chain entry that SIMD perform routines are added behind.
//
// Packed kernels want flush-to-zero and denormals-are-zero on the thread that runs the chain,
// and that thread is only known once the chain runs. So the kernel is added behind this entry:
// the first call sets the two modes, puts the kernel into its own chain word and runs it; every
// later vector calls the kernel directly.
//
// Chain words: w[0] the entry (then the kernel), w[1] the kernel, w[2] ... the kernel's own
// words. The kernel reads its words from w[2] on and returns the pointer past its last word.
#pragma once

#include "loom/loom.h"

t_int *vector_entry(t_int *w);

// During "dsp": adds the entry, `kernel` and the kernel's `n` pointer-sized words (at most
// VECTOR_ENTRY_MAX_WORDS) to the chain being built.
void vector_entry_add(t_perfroutine kernel, int n, ...);

enum { VECTOR_ENTRY_MAX_WORDS = 15 };
