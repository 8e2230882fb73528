// Small classes the host tests place inside hosted patches, registered in the test process:
//   loomtest.gain~ G   multiplies its signal by G
//   whoami~ N          records which thread ran its perform routine, and that thread's SSE
//                      control register, under number N, and counts the "dsp" calls it hears
//   scratchuser~ N B   asks its host for B bytes of scratch memory and fills them in perform,
//                      counting its runs under number N
//   poke               while being created, sends "loadpatch gain" to the host loading it
//   capture~ N         keeps the last vector it received under number N, on whatever thread
//                      runs the chain (for chains ticked outside the harness)
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace hosttest {

constexpr int kProbes = 64;

void register_classes();  // once per process, after the runtime has booted

// whoami~: the thread that last ran number n (0 if none yet); this thread's value.
uintptr_t thread_of(int n);
uintptr_t this_thread();
uint32_t csr_of(int n);  // the SSE control register number n last ran with
int dsp_calls(int n);    // the "dsp" calls number n heard: how often its chain was compiled
void reset_threads();

// scratchuser~: the times number n ran, and whether it saw scratch memory each time.
int scratch_runs(int n);
bool scratch_seen(int n);
void reset_scratch();

// capture~: the last vector number n received.
std::vector<float> captured(int n);

}  // namespace hosttest
