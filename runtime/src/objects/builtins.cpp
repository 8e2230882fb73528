// The built-in object classes, registered once at boot.
#include "objects/builtins.h"

#include "objects/control_objects.h"
#include "objects/signal_objects.h"
#include "runtime.h"

namespace loom::rt {

void register_object_classes() {
  // A second call would point bufferClass at a new class, and buffer_file would then return null
  // for each buffer~ made before it.
  register_buffer_class();
  register_bus_classes();
  register_oscillator_classes();
  register_message_box_class();
  register_inert_classes();
  register_print_class();
  register_loadbang_class();
  register_metro_class();
  register_inout_classes();
  register_signal_objects();
  register_control_objects();
}

}  // namespace loom::rt
