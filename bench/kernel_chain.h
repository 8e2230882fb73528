// A chain of one signal object fed by constant vectors, for timing perform routines per sample.
//
// Each inlet is fed by a "bench.fill~" source: its vector is filled once, in "dsp", and its
// perform routine does nothing, so a tick costs the object's kernel and one empty call per
// distinct source. Sources given the same text are one object, fanned out.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Source texts: "noise SCALE" (uniform in -SCALE..SCALE), "pulse EVERY" (1 on every EVERY-th
// sample, else 0), "const VALUE"; "" leaves the inlet unconnected.
void kernel_chain_bench(benchmark::State &state, const std::string &box,
                        const std::vector<std::string> &feeds, long vectorSize = 64);

// Fills `out` as the source "TEXT" fills its vector.
void kernel_chain_fill(const std::string &text, float *out, long n);
