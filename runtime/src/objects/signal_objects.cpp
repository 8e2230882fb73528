#include "signal_objects.h"

#include "signal_objects_internal.h"

namespace loom::rt {

void register_signal_objects() {
  using namespace signal;
  register_operator_classes();
  register_clip_class();
  register_line_class();
  register_curve_class();
}

}  // namespace loom::rt
