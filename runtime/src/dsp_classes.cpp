// The signal side's built-in classes, registered once at boot.
#include "dsp_internal.h"
#include "objects/signal_objects.h"

namespace loom::rt {

void register_dsp_classes() {
  register_dspchain_class();
  register_buffer_class();
  register_bus_classes();
  register_oscillator_classes();
  register_signal_objects();
}

}  // namespace loom::rt
