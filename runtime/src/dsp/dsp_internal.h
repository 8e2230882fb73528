// What the signal files of the runtime offer one another and the built-in signal objects.
#pragma once

#include "runtime.h"

namespace loom::rt {

// Classes initialised with class_dspinit; only their objects join a signal chain.
bool is_dsp_class(t_class *c);
// An object is going away: every compiled chain it took part in stops ticking.
void chains_forget_object(t_object *x);

// Test hook: with reuse off, every output and summed inlet keeps a vector of its own (the
// layout that reused vectors must give the same results as).
void dsp_set_vector_reuse(bool on);

// Sizes and rates handed to the last top-level compile, read by sys_getsr/sys_getblksize.
void set_audio_settings(long vectorSize, double sampleRate);

// ---- buses (buses.cpp) ----------------------------------------------------------------
// Keeps "dac~ 99999999" from asking for a huge bus.
constexpr long kMostBusChannels = 1024;
// A dac~ takes its output channels for its life, so that the bus is sized for them; an adc~
// takes its input channels, so that a live driver knows how many inputs the patch reads.
enum class BusSide { Output, Input };
void claim_bus_channels(BusSide side, const long *channels, long count);
void release_bus_channels(BusSide side, const long *channels, long count);
// The vectors of one 1-based channel in the current tick, with their length in *n; null past
// the bus. dac~ adds into the output channels, adc~ reads the input channels.
float *output_bus(long channel, long *n);
const float *input_bus(long channel, long *n);

}  // namespace loom::rt
