// Which lane widths this build compiles. An optimizing gcc compiles every width, each wide
// kernel under its own target attribute, and "dsp" picks one the processor has: the kernel's
// flatten attribute inlines the SSE2-compiled templates between it and the wide operations, so
// no wide register is passed between functions compiled for different instruction sets. gcc
// only warns about such calls (clang refuses them), and without optimization it inlines none:
// the SSE2 side would pass the registers in memory where the wide side reads them from
// registers, and the kernels would compute garbage. Otherwise a width is compiled only when the
// whole build's instruction set has it.
#pragma once

#if !defined(__clang__) && defined(__OPTIMIZE__)
#define LOOM_LANES_BY_TARGET 1
#else
#define LOOM_LANES_BY_TARGET 0
#endif

#if LOOM_LANES_BY_TARGET || (defined(__AVX2__) && defined(__FMA__))
#define LOOM_LANES8 1
#else
#define LOOM_LANES8 0
#endif

#if LOOM_LANES_BY_TARGET || (LOOM_LANES8 && defined(__AVX512F__) && defined(__AVX512BW__) && \
                             defined(__AVX512DQ__) && defined(__AVX512VL__))
#define LOOM_LANES16 1
#else
#define LOOM_LANES16 0
#endif
