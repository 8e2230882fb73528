// The chain entry that SIMD perform routines are added behind.
//
// Packed kernels want flush-to-zero and denormals-are-zero on the thread that runs the chain,
// and that thread is only known once the chain runs. So the kernel is added behind this entry:
// the first call sets the two modes, puts the kernel into its own chain word and runs it; every
// later vector calls the kernel directly (chain_entry.h gives the word layout).
#pragma once

#include "chain_entry.h"

t_int *vector_entry(t_int *w);

// During "dsp": adds the entry, `kernel` and the kernel's `n` pointer-sized words (at most
// VECTOR_ENTRY_MAX_WORDS) to the chain being built.
void vector_entry_add(t_perfroutine kernel, int n, ...);

enum { VECTOR_ENTRY_MAX_WORDS = CHAIN_ENTRY_MAX_WORDS };
