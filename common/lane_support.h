// Which lane widths this build compiles. gcc compiles every width, each wide kernel under its
// own target attribute, and "dsp" picks one the processor has. clang refuses eight- and
// sixteen-lane registers passed between functions that are not compiled for them (gcc only
// warns), so under clang a width is compiled only when the whole build's instruction set has it.
#pragma once

#if !defined(__clang__) || (defined(__AVX2__) && defined(__FMA__))
#define LOOM_LANES8 1
#else
#define LOOM_LANES8 0
#endif

#if !defined(__clang__) || (LOOM_LANES8 && defined(__AVX512F__) && defined(__AVX512BW__) && \
                            defined(__AVX512DQ__) && defined(__AVX512VL__))
#define LOOM_LANES16 1
#else
#define LOOM_LANES16 0
#endif
