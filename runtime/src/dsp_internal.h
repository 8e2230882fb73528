// What the signal files of the runtime offer one another.
#pragma once

#include "runtime.h"

namespace loom::rt {

// Classes initialised with class_dspinit; only their objects join a signal chain.
bool is_dsp_class(t_class *c);
// An object is going away: every compiled chain it took part in stops ticking.
void chains_forget_object(t_object *x);

void register_dspchain_class();
void register_bus_classes();         // dac~, adc~
void register_oscillator_classes();  // sig~, phasor~, cycle~
void register_buffer_class();        // buffer~

// Sizes and rates handed to the last top-level compile, read by sys_getsr/sys_getblksize.
void set_audio_settings(long vectorSize, double sampleRate);

}  // namespace loom::rt
